/*
 * Creates a rounded-rectangle record with radius zero and erases with the same pixel radius that
 * the frame is drawn with.
 */
#include "items/CGrRndRect.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"

CGrRndRect::CGrRndRect()
{
    SetStatus (GRRNDRECT_OBJ);
    m_type = kRoundRect;
    SetLength (sizeof (*this));
    m_radius = 0;
}

void CGrRndRect::EraseShape (const TDrawContext& dc, const TRect& r)
{
    const int r4[4] = { r.x, r.y, r.w, r.h };
    dc.artist->EraseRoundRect (r4, PageToPixels (dc.score, (float) GetRadius()));
}
