/*
 * Creates a rectangle record and erases its full box, which an opaque shape needs before its
 * frame.
 */
#include "items/CGrRect.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"

CGrRect::CGrRect()
{
    SetStatus (GRRECT_OBJ);
    m_type = kRect;
    SetLength (sizeof (*this));
}

void CGrRect::EraseShape (const TDrawContext& dc, const TRect& r)
{
    const int r4[4] = { r.x, r.y, r.w, r.h };
    dc.artist->ErasePageRect (r4);
}
