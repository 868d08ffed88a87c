#include "items/CGrRndRect.h"
#include "drawing/CArtist.h"

CGrRndRect::CGrRndRect()
{
    SetStatus (GRRNDRECT_OBJ);
    m_type = kRoundRect;
    SetLength (sizeof (*this));
    m_radius = 0;
}

void CGrRndRect::EraseShape (const TRect& r)
{
    const int r4[4] = { r.x, r.y, r.w, r.h };
    gArtist->EraseRoundRect (r4, PageToPixels ((float) GetRadius()));
}
