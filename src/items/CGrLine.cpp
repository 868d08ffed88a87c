/*
 * Creates a graphic record marked as a line by status and type.
 */
#include "items/CGrLine.h"

CGrLine::CGrLine()
{
    SetStatus (GRLINE_OBJ);
    m_type = kLine;
    SetLength (sizeof (*this));
}
