/*
 * Carries a placed text between its fixed-size record and XML attributes. ReadXml falls back on
 * the record's present numbers, so the record must hold valid values before the call.
 */
#include "score/TInstrumentNameItem.h"
#include <cstring>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"

juce::String TInstrumentNameItem::GetText (const TInstrumentNameItem& item)
{
    // The scan is limited to the field, so a text without a terminator still ends there.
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
    // drawn in sixteenths of a page unit; a damaged offset must not send the text off the page
    item.xOffset = GetXmlIntInRange (e, "xOffset", item.xOffset, -16 * kMaxPageUnits, 16 * kMaxPageUnits);
    item.yOffset = GetXmlIntInRange (e, "yOffset", item.yOffset, -16 * kMaxPageUnits, 16 * kMaxPageUnits);
    // Unlike the numbers, the text has no fallback: an absent attribute empties it.
    SetText (item, e.getStringAttribute ("text"));
}
