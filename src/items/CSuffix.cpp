/*
 * Builds the fixed-size chord-suffix record and carries it to and from XML. Both directions reach
 * the elements through GetElement and stop at GetCapacity, which follows from the record's length,
 * so the header must be set before any element is touched. Values missing in the XML leave the
 * record as it was.
 */
#include "items/CSuffix.h"
#include <algorithm>
#include <cstring>
#include "app/XmlHelpers.h"
#include "items/ItemXml.h"
#include "score/ScoreTypes.h"

CSuffix::CSuffix() : CScoreItem (kNoInit)
{
    // The object has virtual methods, so its first 8 bytes hold the virtual table pointer;
    // clearing starts behind it.
    std::memset (Bytes() + 8, 0, kLength - 8);
    SetHeader (SUFFIX_OBJ, kLength);
}

void CSuffix::WriteXML (juce::XmlElement& parent) const
{
    auto& e = *parent.createNewChildElement ("Suffix");
    CScoreItem::WriteXML (e);
    e.setAttribute ("uniqueID", m_uniqueID);
    e.setAttribute ("upperRoot", m_upperRoot);
    e.setAttribute ("numElements", m_numElements);
    e.setAttribute ("numPitches", m_numPitches);
    e.setAttribute ("scaleBits", (int) m_scaleBits);
    auto* list = e.createNewChildElement ("Elements");
    auto* self = const_cast<CSuffix*> (this);
    // The stored count may exceed the room: (70 - 56) / 14 gives one element, so a count of 3
    // writes one.
    const int n = std::min ((int) m_numElements, GetCapacity());
    for (int i = 0; i < n; ++i)
    {
        const TElement* el = self->GetElement (i);
        auto* x = list->createNewChildElement ("element");
        x->setAttribute ("hOffset", el->hOffset);
        x->setAttribute ("vOffset", el->vOffset);
        x->setAttribute ("eIndex", el->eIndex);
        SetFontAttribute (*x, "xOffset", el->font);
    }
}

void CSuffix::ReadXML (const juce::XmlElement& outer)
{
    const juce::XmlElement* child = outer.getChildByName ("Suffix");
    const juce::XmlElement& e = child != nullptr ? *child : outer;
    CScoreItem::ReadXML (e);
    // the record's size is the class's, whatever the document says
    SetHeader (SUFFIX_OBJ, kLength);
    m_uniqueID = GetShortAttribute (e, "uniqueID", m_uniqueID);
    m_upperRoot = (uint8_t) GetXmlIntInRange (e, "upperRoot", m_upperRoot, 0, 255);
    m_numPitches = (uint8_t) GetXmlIntInRange (e, "numPitches", m_numPitches, 0, 255);
    m_scaleBits = (int32_t) e.getIntAttribute ("scaleBits", m_scaleBits);
    // elements past the record's room are not placed
    m_numElements = (uint8_t) GetXmlIntInRange (e, "numElements", m_numElements, 0, 255);
    // Needs the header set above. A document that claims 5 elements ends with 1; without this
    // limit the loop would write past the record.
    m_numElements = (uint8_t) std::min ((int) m_numElements, GetCapacity());
    const juce::XmlElement* list = e.getChildByName ("Elements");
    for (int i = 0; i < m_numElements; ++i)
    {
        // The list may be absent or shorter than the count; such elements keep their values and
        // still count.
        const juce::XmlElement* x = list != nullptr ? list->getChildElement (i) : nullptr;
        if (x == nullptr)
            continue;
        TElement* el = GetElement (i);
        el->hOffset = GetShortAttribute (*x, "hOffset", el->hOffset);
        el->vOffset = GetShortAttribute (*x, "vOffset", el->vOffset);
        el->eIndex = (uint8_t) GetXmlIntInRange (*x, "eIndex", el->eIndex, 0, 255);
        if (x->hasAttribute ("xOffset"))
            GetFontAttribute (*x, "xOffset", el->font);
    }
}
