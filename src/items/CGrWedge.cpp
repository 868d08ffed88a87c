/*
 * Creates a graphic record marked as a wedge by status and type.
 */
#include "items/CGrWedge.h"

CGrWedge::CGrWedge()
{
    SetStatus (GRWEDGE_OBJ);
    m_type = kWedge;
    SetLength (sizeof (*this));
}
