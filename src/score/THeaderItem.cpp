/*
 * Carries one header or footer between its fixed-size record and XML attributes or an older binary
 * chunk. The text is kept as UTF-8 in a bounded field, so each way in has to cut it to size:
 * ReadXml through SetText, ReadOld by its own count before converting from Latin-1.
 */
#include "score/THeaderItem.h"
#include <cstring>
#include <algorithm>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"

juce::String THeaderItem::GetText (const THeaderItem& item)
{
    // The bound stops the scan at the end of the field even if no terminator is found.
    return juce::String::fromUTF8 (item.text, (int) strnlen (item.text, kTextSize));
}

void THeaderItem::SetText (THeaderItem& item, const juce::String& s) { StringCopyStr (item.text, s, kTextSize); }

void THeaderItem::WriteXml (const THeaderItem& item, juce::XmlElement& e)
{
    e.setAttribute ("allPages", item.allPages != 0 ? 1 : 0);
    e.setAttribute ("xOffset", item.xOffset);
    e.setAttribute ("yOffset", item.yOffset);
    e.setAttribute ("justification", item.justification);
    e.setAttribute ("startingPage", item.startingPage);
    e.setAttribute ("pageOffset", item.pageOffset);
    e.setAttribute ("text", GetText (item));
    SetFontAttribute (e, "font", item.font);
}

void THeaderItem::ReadXml (THeaderItem& item, const juce::XmlElement& e)
{
    item.allPages = e.getBoolAttribute ("allPages", item.allPages != 0) ? 1 : 0;
    // offsets are drawn in sixteenths of a page unit; page numbers stay within what a score can have
    constexpr int kMaxOffset = 16 * kMaxPageUnits, kMaxPage = 100000;
    item.xOffset = GetXmlIntInRange (e, "xOffset", item.xOffset, -kMaxOffset, kMaxOffset);
    item.yOffset = GetXmlIntInRange (e, "yOffset", item.yOffset, -kMaxOffset, kMaxOffset);
    item.justification = e.getIntAttribute ("justification", item.justification);
    item.startingPage = GetXmlIntInRange (e, "startingPage", item.startingPage, -kMaxPage, kMaxPage);
    item.pageOffset = GetXmlIntInRange (e, "pageOffset", item.pageOffset, -kMaxPage, kMaxPage);
    SetText (item, e.getStringAttribute ("text"));
    GetFontAttribute (e, "font", item.font);
}

void THeaderItem::ReadOld (THeaderItem& item, CChunkFile& file)
{
    // Fields are read by position, so the order of these calls is the chunk's layout; the two
    // bytes dropped first keep the rest aligned.
    file.BeginChunk (CChunkFile::MakeTag ("TITL"));
    file.GetByte();
    file.GetByte();
    item.justification = file.GetShort();
    item.xOffset = file.GetCoord();
    item.yOffset = file.GetCoord();
    item.allPages = file.GetShort() != 0 ? 1 : 0;
    item.startingPage = file.GetShort();
    item.pageOffset = file.GetShort();
    const int stored = file.GetShort();
    std::memset (item.text, 0, sizeof item.text);
    // the field keeps its terminator; the rest of a longer text is skipped
    const int kept = std::clamp (stored, 0, kTextSize - 1);
    file.ReadChars (item.text, kept);
    // The font follows the text, so the surplus must be consumed first; the window check ends the
    // skip when the chunk runs out.
    for (int i = kept; i < stored && file.GetWindowLeft() > 0; ++i)
        file.GetByte();
    file.ReadFont (&item.font);
    // Accented characters grow to two bytes in UTF-8, hence the field size passed along.
    Latin1ToUtf8 (item.text, kTextSize);
    file.EndChunk();
}
