/*
 * Keeps the lines of a title item as terminated UTF-8 in fixed buffers and moves them to and from
 * XML and the older binary format. XML text passes through GetLine and SetLines, which respect the
 * buffer size. The binary reader fills the buffers directly, then converts them from Latin-1 in
 * place. Each line's font has the same index as its text, so sorting swaps both.
 */
#include "score/TTitleItem.h"
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"

namespace
{
// The length search stops at size, so a field without a terminator is not read past its end.
juce::String FieldText (const char* field, int size)
{
    return juce::String::fromUTF8 (field, (int) strnlen (field, (size_t) size));
}
} // namespace

void TTitleItem::Clear()
{
    // Zeroes the object byte by byte, fonts included, so the struct must not gain a member that
    // owns memory, such as a juce::String.
    std::memset ((void*) this, 0, sizeof *this);
    bShow = 1;
}

juce::String TTitleItem::GetLine (const TTitleItem& item, int line)
{
    if (line < 0 || line >= kNumLines)
        return {};
    return FieldText (item.lines[line], kTextSize);
}

void TTitleItem::SetLines (TTitleItem& item, int first, const juce::String& text)
{
    if (first < 0 || first >= kNumLines)
        return;
    // Splitting an empty text yields no parts, so without this branch the loop would leave the old
    // line in place.
    if (text.isEmpty())
    {
        item.lines[first][0] = 0;
        return;
    }
    juce::StringArray parts;
    parts.addTokens (text, "\n", "");
    for (int i = 0; i < parts.size() && first + i < kNumLines; ++i)
    {
        juce::String line = parts[i];
        if (line.endsWithChar ('\r'))
            line = line.dropLastCharacters (1);
        StringCopyStr (item.lines[first + i], line, kTextSize);
    }
}

void TTitleItem::SortLines (TTitleItem& item)
{
    // A bubble sort: sizes 10, 14, 12 become 14, 12, 10 within the first pass.
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i + 1 < kNumLines; ++i)
        {
            // An empty line is never swapped, so it also keeps the lines on either side of it
            // apart.
            if (item.lines[i][0] == 0 || item.lines[i + 1][0] == 0)
                continue;
            // Equal sizes stay put, which preserves the order of lines in the same size.
            if (item.fonts[i].size >= item.fonts[i + 1].size)
                continue;
            char tmp[kTextSize];
            std::memcpy (tmp, item.lines[i], kTextSize);
            std::memcpy (item.lines[i], item.lines[i + 1], kTextSize);
            std::memcpy (item.lines[i + 1], tmp, kTextSize);
            std::swap (item.fonts[i], item.fonts[i + 1]);
        }
}

void TTitleItem::WriteXml (const TTitleItem& item, juce::XmlElement& e)
{
    e.setAttribute ("allPages", item.allPages != 0 ? 1 : 0);
    e.setAttribute ("xOffset", item.xOffset);
    e.setAttribute ("yOffset", item.yOffset);
    for (int i = 0; i < kNumLines; ++i)
        e.setAttribute ("line-" + juce::String (i + 1), GetLine (item, i));
    for (int i = 0; i < kNumLines; ++i)
        SetFontAttribute (e, ("font-" + juce::String (i + 1)).toRawUTF8(), item.fonts[i]);
}

void TTitleItem::ReadXml (TTitleItem& item, const juce::XmlElement& e)
{
    item.allPages = e.getBoolAttribute ("allPages", item.allPages != 0) ? 1 : 0;
    // drawn in sixteenths of a page unit; a damaged offset must not send the text off the page
    item.xOffset = GetXmlIntInRange (e, "xOffset", item.xOffset, -16 * kMaxPageUnits, 16 * kMaxPageUnits);
    item.yOffset = GetXmlIntInRange (e, "yOffset", item.yOffset, -16 * kMaxPageUnits, 16 * kMaxPageUnits);
    for (int i = 0; i < kNumLines; ++i)
        SetLines (item, i, e.getStringAttribute ("line-" + juce::String (i + 1)));
    for (int i = 0; i < kNumLines; ++i)
        GetFontAttribute (e, ("font-" + juce::String (i + 1)).toRawUTF8(), item.fonts[i]);
}

void TTitleItem::ReadOld (TTitleItem& item, CChunkFile& file)
{
    file.BeginChunk (CChunkFile::MakeTag ("TITL"));
    // GetBool stands first so that its value is consumed in every file version; behind the version
    // test, older files would skip it and misread what follows.
    item.allPages = (uint8_t) (file.GetBool() && gFileVersion >= 1024 ? 1 : 0);
    const int placement = file.GetByte();
    // Read only to move on to the offsets.
    file.GetShort();
    item.xOffset = file.GetCoord();
    item.yOffset = file.GetCoord();
    // placements other than 3 measured their offset from a point one conversion further
    if (placement != 3)
        item.yOffset = item.yOffset * 100 / 120;
    // The zeros also terminate lines shorter than the field, as ReadChars is asked for the text's
    // characters alone.
    std::memset (item.lines, 0, sizeof item.lines);
    for (int i = 0; i < kNumLines; ++i)
    {
        const int stored = file.GetShort();
        // A stored length of 200 keeps 127 characters and skips 73, so that the font is read from
        // the right place; a negative length keeps none.
        const int kept = std::clamp (stored, 0, kTextSize - 1);
        file.ReadChars (item.lines[i], kept);
        for (int k = kept; k < stored && file.GetWindowLeft() > 0; ++k)
            file.GetByte();
        item.lines[i][kTextSize - 1] = 0;
        // Characters above 127 take two bytes in UTF-8, so the text can grow and the conversion
        // needs the field size.
        Latin1ToUtf8 (item.lines[i], kTextSize);
        file.ReadFont (&item.fonts[i]);
        // The cast drops the fraction: size 12 becomes 13.
        item.fonts[i].size = (int16_t) (item.fonts[i].size * 1.1);
    }
    file.EndChunk();
}
