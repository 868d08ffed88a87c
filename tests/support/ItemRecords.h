// The XML records of items as the tests compare them.
#pragma once
#include <memory>
#include <juce_core/juce_core.h>
#include "score/CScoreItem.h"

// An element on one line without the XML header.
inline juce::String ToText (const juce::XmlElement& e) { return e.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()); }

// The item's record as its writer stores it.
inline std::unique_ptr<juce::XmlElement> Write (const CScoreItem& item)
{
    auto e = std::make_unique<juce::XmlElement> (item.GetXMLName());
    item.WriteXML (*e);
    return e;
}
