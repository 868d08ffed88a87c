#pragma once
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "libraries/TFontStorage.h"

struct TLayoutContext;

class CChunkFile;
class CScore;
struct TMeter;

// Helpers shared by the readers of the older score documents.

// Widths and offsets of measures taken from an old file are kept inside this (page units).
constexpr int kOldMaxWidth = 30000;
// A stored zoom is kept inside the page view's range: a stray value makes layout loop for long.
inline int16_t OldZoom (int percent) { return (int16_t) juce::jlimit (25, 800, percent); }
// Bytes of an old text that are taken: made UTF-8 (at most three bytes each) the text still
// fits the scratch record it is converted in.
constexpr int kOldMaxTextBytes = 1000;

// A name or text field of an old file: UTF-8 when the bytes are valid UTF-8, else Latin-1.
juce::String OldBytesToString (const char* bytes, int length);
// The drum-map head codes of the older formats as today's heads (0 for a code outside 0-15).
int OldDrumHead (int oldHead);
// The page and system arrays at the counts of the file's header (at least one each), every
// record a default one; systems get one staff per track.
void ResizeOldPagesAndSystems (CScore& score, int pages, int systems);
// The systems and pages as read must cover every measure and system once, in order; when they
// do not (a damaged or inconsistent file), the score is laid out into systems and pages anew.
void RepairOldLayout (const TLayoutContext& lc, CScore& score);
// Gives the score the file's font-name table for the read; the table lives as long as this.
struct TOldFontTableScope
{
    explicit TOldFontTableScope (CScore& s);
    ~TOldFontTableScope();
    CScore& score;
    CStdArray<TFontStorage> table { 128 };
};
// The old Mac and PC version-2 documents stored these fonts of the first font set (guitar,
// multi-measure rest, alternate meter, lyric, time code) smaller: they grow by 40 %.
void GrowOldSetFonts (CScore& score);
