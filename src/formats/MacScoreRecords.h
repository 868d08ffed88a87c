#pragma once
#include <cstdint>

class CBarItem;
class CChunkFile;
class CLine;
class CLyricLine;
class CPage;
class CScore;
class CText;
class CTrack;

// Record readers of the old Mac score document (big-endian chunks). Each reads one record
// into an existing record of the score after resetting it; reads past a chunk's end give 0.

// Smallest number of file bytes each record takes: counts beyond file size / this are damage.
constexpr int kMacTrackBytes = 300;
constexpr int kMacPageBytes = 50;
constexpr int kMacSystemBytes = 16;
constexpr int kMacMeasureBytes = 16;
// Scratch room of one item record while it is converted.
constexpr int kMacScratchSize = 8196;

void ReadMacTrack (CScore& score, CTrack& track, CChunkFile& file);
void ReadMacPage (CScore& score, CPage& page, CChunkFile& file);
// A "LINE" and a "STAF" chunk; false when either is missing (the system list ends there).
bool ReadMacSystem (CScore& score, CLine& line, CChunkFile& file);
// A "BAR " chunk, its item chunk and its announced extra chunks; false when one is missing.
bool ReadMacMeasure (CScore& score, int index, CChunkFile& file);

// Builds the class of a Mac item record (status at 4) in scratch and takes over its head
// (mute, hidden, voice, clock, slot); null for a code that is no bar item or a deleted record.
CBarItem* ConvertMacItemHead (const uint8_t* record, uint8_t* scratch, bool pageText);
// The Mac text body (record position 12 on, len bytes) into the text's fields, text and font.
void ConvertMacText (CText& text, const uint8_t* body, int len);
// The rest of a lyric line record (`rest` bytes: text, font table, syllable table) into
// the line; the first font of the first line with one becomes the score's lyric font.
bool ConvertMacLyricLine (CLyricLine& line, CChunkFile& file, int rest, int numSyllables, int textLength, CScore& score,
                          bool& fontTaken);

// Whether the next chunk has the tag; reads nothing.
bool NextTagIs (CChunkFile& file, int32_t tag);
