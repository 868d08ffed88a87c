/*
 * Holds the built-in tunings for fretted instruments and matches a track's strings against them. A
 * tuning is known by its row number, which is shared by the table of names and string counts and
 * the table of pitches, so both must keep the same order. Most functions go from a row to its data
 * and accept any number; FindTabTuning goes the other way, from a track to a row.
 */
#include "libraries/TabTunings.h"
#include "score/CTrack.h"

const TTabTuning gTabTunings[kNumTabTunings] = {
    { "Banjo 4 String", 4 },         { "Banjo Open G Tuning", 5 },   { "Banjo Open D Tuning", 5 },
    { "Banjo Double C Tuning", 5 },  { "Banjo G Modal Tuning", 5 },  { "Banjo D Modal Tuning", 5 },
    { "Banjo G Tuning", 5 },         { "Banjo Plectrum", 4 },        { "Banjo Tenor", 4 },
    { "Bass 4 String", 4 },          { "Bass 5 String", 5 },         { "Bass 6 String", 6 },
    { "Dobro", 6 },                  { "Dulcimer DAA", 3 },          { "Dulcimer DAA (Unison A's)", 3 },
    { "Dulcimer DAD", 3 },           { "Guitar", 6 },                { "Guitar 7 String", 7 },
    { "Guitar Drop D", 6 },          { "Guitar D Tuning", 6 },       { "Guitar DADGAD Tuning", 6 },
    { "Guitar Double D", 6 },        { "Guitar G Tuning", 6 },       { "Lute D Tuning French/English", 6 },
    { "Lute A Tuning French/English", 6 }, { "Mandolin", 4 },        { "Sitar", 7 },
    { "Ukulele", 4 },                { "Ukulele G Tuning", 4 },
};

namespace
{
// Shorter rows are filled up with 0, and only the first numStrings pitches of a row are read. The
// order is by string, not by height: the fifth string of "Banjo Open G Tuning" is its highest, at
// 79.
constexpr uint8_t kTuningPitches[kNumTabTunings][7] = {
    { 74, 71, 67, 62 },             { 74, 71, 67, 62, 79 },         { 74, 69, 66, 62, 79 },
    { 74, 72, 67, 60, 79 },         { 76, 71, 67, 62, 57 },         { 76, 71, 67, 62, 57 },
    { 76, 71, 67, 62, 57 },         { 74, 71, 67, 62 },             { 93, 86, 79, 72 },
    { 55, 50, 45, 40 },             { 55, 50, 45, 40, 35 },         { 60, 55, 50, 45, 40, 35 },
    { 76, 71, 67, 64, 59, 55 },     { 62, 69, 81 },                 { 62, 69, 69 },
    { 62, 69, 74 },                 { 76, 71, 67, 62, 57, 52 },     { 76, 71, 67, 62, 57, 52, 47 },
    { 76, 71, 67, 62, 57, 50 },     { 74, 69, 66, 62, 57, 50 },     { 74, 69, 67, 62, 57, 50 },
    { 74, 71, 67, 62, 57, 50 },     { 74, 71, 67, 62, 55, 50 },     { 86, 81, 76, 72, 67, 62 },
    { 81, 76, 71, 67, 62, 57 },     { 76, 69, 62, 55 },             { 84, 72, 67, 48, 55, 60, 65 },
    { 69, 64, 60, 67 },             { 50, 55, 59, 64 },
};

bool IsTuningRow (int row) { return row >= 0 && row < kNumTabTunings; }
} // namespace

int GetNumTabTunings() { return kNumTabTunings; }

juce::String GetTabTuningName (int row) { return IsTuningRow (row) ? gTabTunings[row].name : juce::String(); }

int GetTabTuningStrings (int row) { return IsTuningRow (row) ? gTabTunings[row].numStrings : 0; }

// The rows with octave 0 are picked by number, so inserting a tuning ahead of them means changing
// those numbers too.
void GetTabTuning (int row, int32_t pitches[8], int32_t& octave)
{
    // For an unknown row only octave is set; pitches keeps what the caller had in it.
    if (! IsTuningRow (row))
    {
        octave = -12;
        return;
    }
    // Elements from numStrings up to 7 are not written either.
    for (int k = 0; k < gTabTunings[row].numStrings; ++k)
        pitches[k] = kTuningPitches[row][k];
    // the mandolin and the ukuleles sound as written
    octave = row == 25 || row == 27 || row == 28 ? 0 : -12;
}

// The string count and each pitch must agree in order, and the first matching row wins. Rows 4, 5
// and 6 hold the same five pitches (76, 71, 67, 62, 57), so a track tuned to any of them gives 4,
// "Banjo G Modal Tuning".
int FindTabTuning (const CTrack& track)
{
    for (int row = 0; row < kNumTabTunings; ++row)
    {
        if (gTabTunings[row].numStrings != track.m_numStrings)
            continue;
        bool same = true;
        for (int k = 0; k < gTabTunings[row].numStrings && same; ++k)
            same = track.GetTuning (k) == kTuningPitches[row][k];
        if (same)
            return row;
    }
    return -1;
}
