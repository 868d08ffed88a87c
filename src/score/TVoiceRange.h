#pragma once
#include <cstdint>

// The voices used on one staff of a track bar (CTrkBar::GetVoiceRanges): per voice the number
// of its notes (and rests), its highest top and lowest bottom staff position and the rounded
// average of its items' middle positions. Plain record.
struct TVoiceRange
{
    struct TVoice
    {
        int32_t count;
        int32_t highest;
        int32_t lowest;
        int32_t average;
    };
    int16_t numVoices;
    TVoice voices[8];
};
