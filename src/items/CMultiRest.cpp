#include "items/CMultiRest.h"
#include "formats/CChunkFile.h"

CMultiRest::CMultiRest()
{
    m_status = MULTIREST_OBJ;
    m_length = 26;
    m_flags2 = 0;
    m_pctWidth = 0;
    m_hOffset = 0;
    m_vOffset = 0;
}

void CMultiRest::DragBy (int hitKind, int dx, int dy)
{
    if (hitKind == 1)
    {
        m_vOffset = (int16_t) (m_vOffset + (Has (kShowBelow) ? dy : -dy));
        return;
    }
    const int change = dx / 16;
    const int pct = m_pctWidth + (hitKind == 100 ? change : -change);
    m_pctWidth = (uint8_t) juce::jlimit (10, 100, pct);
}

void CMultiRest::ConvertOld()
{
    CBarItem::ConvertOld();
    if (! gMacFile)
        return;
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
        if (m_flags2 & (1 << b))
            r |= (uint8_t) (1 << (7 - b));
    m_flags2 = r;
    Swap16ArrayUnits (&m_hOffset, 1);
    Swap16ArrayUnits (&m_vOffset, 1);
}

void CMultiRest::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    if (Has (kJazz))
        e.setAttribute ("isJazz", 1);
    if (Has (kShowRange))
        e.setAttribute ("showRange", 1);
    if (Has (kShowBelow))
        e.setAttribute ("showBelow", 1);
    if (Has (kHideMain))
        e.setAttribute ("hideMain", 1);
    e.setAttribute ("endCap", GetEndCap());
    e.setAttribute ("pctWidth", m_pctWidth);
    if (m_hOffset != 0)
        e.setAttribute ("hOffset", m_hOffset);
    if (m_vOffset != 0)
        e.setAttribute ("vOffset", m_vOffset);
}

void CMultiRest::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_flags2 = 0;
    Set (kJazz, e.getBoolAttribute ("isJazz", false));
    Set (kShowRange, e.getBoolAttribute ("showRange", false));
    Set (kShowBelow, e.getBoolAttribute ("showBelow", false));
    Set (kHideMain, e.getBoolAttribute ("hideMain", false));
    m_flags2 = (uint8_t) (m_flags2 | ((e.getIntAttribute ("endCap", 0) & 3) << 3));
    m_pctWidth = (uint8_t) juce::jlimit (0, 255, e.getIntAttribute ("pctWidth", m_pctWidth));
    m_hOffset = (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute ("hOffset", 0));
    m_vOffset = (int16_t) juce::jlimit (-32768, 32767, e.getIntAttribute ("vOffset", 0));
    SetLength (26);
}
