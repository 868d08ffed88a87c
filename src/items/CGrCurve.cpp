/*
 * Creates a curve record whose control points start at zero.
 */
#include "items/CGrCurve.h"

CGrCurve::CGrCurve()
{
    SetStatus (GRCURVE_OBJ);
    m_type = kCurve;
    SetLength (sizeof (*this));
    m_midSlot[0] = m_midSlot[1] = m_midVOffset[0] = m_midVOffset[1] = 0;
}
