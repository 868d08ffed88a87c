/*
 * Stores a page's layout numbers as attributes of a "Page" element and reads them back; the writer
 * is given the parent element, the reader the "Page" element itself.
 */
#include "score/CPage.h"

void CPage::WriteXML (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("Page");
    CArrayItem::WriteXML (*e);
    e->setAttribute ("topLine", m_topLine);
    e->setAttribute ("numLines", m_numLines);
    e->setAttribute ("barsPerLine", m_barsPerLine);
    e->setAttribute ("linesPerPage", m_linesPerPage);
    e->setAttribute ("isBlank", m_isBlank != 0 ? 1 : 0);
}

void CPage::ReadXML (const juce::XmlElement& e)
{
    m_pOverlayItem = nullptr;
    CArrayItem::ReadXML (e);
    // A missing attribute leaves the field as it is, because the present value is handed in as the
    // default.
    m_topLine = (int16_t) e.getIntAttribute ("topLine", m_topLine);
    m_numLines = (int16_t) e.getIntAttribute ("numLines", m_numLines);
    m_barsPerLine = (int16_t) e.getIntAttribute ("barsPerLine", m_barsPerLine);
    m_linesPerPage = (int16_t) e.getIntAttribute ("linesPerPage", m_linesPerPage);
    m_isBlank = e.getBoolAttribute ("isBlank", m_isBlank != 0) ? 1 : 0;
    SetLength (kLength);
}
