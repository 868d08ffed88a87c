#include "score/TInstrumentNameItem.h"
#include <cstring>
#include "app/Helpers.h"

juce::String TInstrumentNameItem::GetText (const TInstrumentNameItem& item)
{
    return juce::String::fromUTF8 (item.text, (int) strnlen (item.text, kTextSize));
}

void TInstrumentNameItem::SetText (TInstrumentNameItem& item, const juce::String& s)
{
    StringCopyStr (item.text, s, kTextSize);
}

void TInstrumentNameItem::WriteXml (const TInstrumentNameItem& item, juce::XmlElement& e)
{
    e.setAttribute ("allPages", item.allPages != 0 ? 1 : 0);
    e.setAttribute ("xOffset", item.xOffset);
    e.setAttribute ("yOffset", item.yOffset);
    e.setAttribute ("text", GetText (item));
}

void TInstrumentNameItem::ReadXml (TInstrumentNameItem& item, const juce::XmlElement& e)
{
    item.allPages = e.getBoolAttribute ("allPages", item.allPages != 0) ? 1 : 0;
    item.xOffset = e.getIntAttribute ("xOffset", item.xOffset);
    item.yOffset = e.getIntAttribute ("yOffset", item.yOffset);
    SetText (item, e.getStringAttribute ("text"));
}
