#include "items/CGrOval.h"
#include "drawing/CArtist.h"

CGrOval::CGrOval()
{
    SetStatus (GROVAL_OBJ);
    m_type = kOval;
    SetLength (sizeof (*this));
}

void CGrOval::EraseShape (const TRect& r)
{
    const int r4[4] = { r.x, r.y, r.w, r.h };
    gArtist->EraseOval (r4);
}
