#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

class CTrack;

// The named string tunings of tablature, in table order.
struct TTabTuning
{
    juce::String name;
    int32_t numStrings; // 3 to 7
};

constexpr int kNumTabTunings = 29;
extern const TTabTuning gTabTunings[kNumTabTunings];

int GetNumTabTunings();
// Empty and 0 for a row outside the table.
juce::String GetTabTuningName (int row);
int GetTabTuningStrings (int row);
// The row's open-string pitches (string 1 first) and playback octave; outside the table only
// the octave is written, as -12.
void GetTabTuning (int row, int32_t pitches[8], int32_t& octave);
// The first row with the track's string count and string pitches; -1 when none matches.
int FindTabTuning (const CTrack& track);
