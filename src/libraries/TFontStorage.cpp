/*
 * Reads the numbered font names that old score files carry and turns a stored font id into a
 * position in gFontNames. Both chunk readers step over their own header and let one shared loop
 * fill the caller's table. The table has to be filled before fonts are converted, since conversion
 * searches it by id and then looks up the name it finds.
 */
#include "libraries/TFontStorage.h"
#include "app/AppGlobals.h"
#include "formats/CChunkFile.h"

namespace
{
constexpr int kStoredEntrySize = 34; // int16 id, 32 name bytes

void ReadEntries (CStdArray<TFontStorage>& table, CChunkFile& file, int count)
{
    // Only whole entries count: with 100 bytes left and a count of 5, 100 / 34 gives 2.
    count = juce::jmin (count, file.GetWindowLeft() / kStoredEntrySize);
    if (count <= 0)
    {
        table.Clear (kFontTableRoom);
        return;
    }
    // Storage is kept while it is between one and two times the need: 10 entries stay in a
    // capacity of 15, but a capacity of 128 is cut to 10.
    if (table.GetCapacity() < count || table.GetCapacity() > 2 * count)
        table.SetCapacity (count);
    table.SetCount (0);
    for (int i = 0; i < count; ++i)
    {
        TFontStorage entry {};
        entry.id = file.GetShort();
        file.ReadBytes (entry.name, (int) sizeof (entry.name));
        table.Add (entry);
    }
}
} // namespace

void ReadFontTableChunk (CStdArray<TFontStorage>& table, CChunkFile& file, int32_t tag)
{
    // This early return leaves the table as it was, while a stored count of 0 empties it.
    if (file.BeginChunk (tag) <= 0)
        return;
    const int count = file.GetShort();
    ReadEntries (table, file, count);
    file.EndChunk();
}

void ReadOldMacFontNames (CStdArray<TFontStorage>& table, CChunkFile& file, int32_t tag)
{
    if (file.BeginChunk (tag) <= 0)
        return;
    file.GetShort();
    const int count = file.GetShort();
    file.GetLong();
    ReadEntries (table, file, count);
    file.EndChunk();
}

// Convert a record once only: afterwards font.index is no longer a table id, and a second call
// would look it up as one.
bool ConvertStoredFont (const CStdArray<TFontStorage>& table, TFontInfo& font, bool bUnknownUnset)
{
    if (font.size == 0)
        font.size = gDefaultTextFont.size;

    const TFontStorage* entry = nullptr;
    // With duplicate ids the first entry wins.
    for (int i = 0; i < table.GetCount(); ++i)
        if (table[i].id == font.index)
        {
            entry = &table[i];
            break;
        }
    // bUnknownUnset plays no part here; it matters only for an id that is found but whose name is
    // not in gFontNames.
    if (entry == nullptr)
    {
        font.index = gDefaultTextFont.index;
        return false;
    }

    // old tables hold 8-bit names, not UTF-8: take them as Latin-1 unless they are valid UTF-8
    const int length = (int) strnlen (entry->name, sizeof (entry->name));
    juce::String name;
    if (juce::CharPointer_UTF8::isValidString (entry->name, length))
        name = juce::String::fromUTF8 (entry->name, length);
    else
        for (int i = 0; i < length; ++i)
            name += (juce::juce_wchar) (uint8_t) entry->name[i];
    if (name == "Times")
        name = "Times New Roman";
    if (name == "Ferunel" || name == "Ferunel New")
    {
        font.index = gDefaultMusicFont.index;
        return true;
    }
    const int index = gFontNames.indexOf (name);
    if (index >= 0)
        font.index = (int16_t) index;
    else
        font.index = bUnknownUnset ? (int16_t) -1 : gDefaultTextFont.index;
    return false;
}
