#pragma once
#include <cstdint>

// The note criteria of "Note Filter": one record for the whole program, kept between runs
// and scores while it runs (not saved).
struct TNoteFilter
{
    bool m_bPitch = false;
    int16_t m_pitchMin = 0;
    int16_t m_pitchMax = 127;
    bool m_bDuration = false;
    int16_t m_durationMin = 120;
    int16_t m_durationMax = 480;
    bool m_bVelocity = false;
    int16_t m_velocityMin = 1;
    int16_t m_velocityMax = 127;
    bool m_bNoteHead = false;
    int16_t m_noteValue = 3;
    bool m_bPosition = false;
    bool m_bMultiples = false;
    int16_t m_position = 0; // slider values 0-15 (SliderValueToClocks)
    int16_t m_multiple = 0;
    bool m_bArticulations = false;
    bool m_articulations[8] = {};
};

extern TNoteFilter gNoteFilter;

// The clocks a filter slider value 0-15 stands for: 0, 15, 30, 45, 60, 90, ... 1920, 2880.
int SliderValueToClocks (int v);
