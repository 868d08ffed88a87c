#pragma once
#include <cstdint>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"

// One entry of the font table that old-format files carry: fonts in their records refer to
// the entry's id, and the entry gives the font's name.
struct TFontStorage
{
    int16_t id;
    char name[32]; // zero-padded; not always terminated
};
static_assert (sizeof (TFontStorage) == 34);

class CChunkFile;

constexpr int kFontTableRoom = 128; // an empty table keeps room for this many entries

// Turns a font record read from an old-format file (its index is a table id) into an index
// of gFontNames; true when it was mapped to the music font. Size 0 becomes the default text
// size; unknown ids and names give the default text font (or -1 for unknown names with
// bUnknownUnset, as an old-font conversion asks).
bool ConvertStoredFont (const CStdArray<TFontStorage>& table, TFontInfo& font, bool bUnknownUnset = false);

// Read the font table chunk ("FNTS") of old-format score files (int16 count, then the
// entries) and of old Mac score files (int16, int16 count, int32, then the entries), all
// big-endian. A count beyond the entries present is cut to them; a count of 0 (or less)
// empties the table. Throws CStdArray<TFontStorage>::exception when storage cannot be had.
void ReadFontTableChunk (CStdArray<TFontStorage>& table, CChunkFile& file, int32_t tag);
void ReadOldMacFontNames (CStdArray<TFontStorage>& table, CChunkFile& file, int32_t tag);
