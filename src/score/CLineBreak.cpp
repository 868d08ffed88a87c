/*
 * Saves and restores a break's two fields as XML attributes after the base item's own; absent
 * attributes leave the fields unchanged.
 */
#include "score/CLineBreak.h"

void CLineBreak::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("type", (int) m_type);
    e.setAttribute ("numBars", (int) m_numBars);
}

void CLineBreak::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_type = e.getIntAttribute ("type", m_type);
    m_numBars = e.getIntAttribute ("numBars", m_numBars);
}
