#include "items/CClef.h"
#include <algorithm>
#include "views/PageViewGlobals.h"

CClef::CClef() : m_index (0), m_scalePos (0), m_hOffset (0)
{
    m_status = CLEF_OBJ;
    m_length = kLength;
}

bool CClef::IsSelectable() const { return gCursorMode == 3; }

void CClef::ConvertOld()
{
    CBarItem::ConvertOld();
    Swap16Units (m_hOffset);
}

void CClef::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("index", (int) m_index);
    e.setAttribute ("scalePos", (int) m_scalePos);
    e.setAttribute ("hOffset", (int) m_hOffset);
}

void CClef::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_index = (uint8_t) e.getIntAttribute ("index", 0);
    m_scalePos = (int8_t) e.getIntAttribute ("scalePos", 0);
    m_hOffset = (int16_t) e.getIntAttribute ("hOffset", 0);
}

void CClef::SetCClefFromSPos()
{
    static const uint8_t kinds[5] = { 4, 5, 2, 3, 6 };
    int index = m_scalePos + 4 >= 2 ? (m_scalePos + 4) / 2 : 0;
    index = std::min (index, 4);
    m_index = kinds[index];
}

int CClef::DragShift (int delta)
{
    if (delta < -4 || delta > 4)
        return 0;
    // Rounded down to an even value.
    return delta >= 0 ? delta & ~1 : -((-delta + 1) & ~1);
}
