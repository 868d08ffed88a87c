/*
 * Creates an oval record and erases just the oval, not its whole box, for opaque drawing.
 */
#include "items/CGrOval.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"

CGrOval::CGrOval()
{
    SetStatus (GROVAL_OBJ);
    m_type = kOval;
    SetLength (sizeof (*this));
}

void CGrOval::EraseShape (const TDrawContext& dc, const TRect& r)
{
    const int r4[4] = { r.x, r.y, r.w, r.h };
    dc.artist->EraseOval (r4);
}
