#pragma once
#include <cstdint>

// The note tests Find Item and Note Filter share: ranges of pitch, duration and velocity, a note
// value and articulations.
struct TNoteCriteria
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
    int16_t m_noteValue = 3; // mod 7: whole (0) to 64th (6); 7-13 dotted
    bool m_bArticulations = false;
    bool m_articulations[8] = {};

    // A head passes when each enabled range holds its pitch, clocks and velocity.
    bool HeadPasses (int pitch, int clocks, int velocity) const
    {
        auto in = [] (int v, int lo, int hi) { return v >= lo && v <= hi; };
        return (! m_bPitch || in (pitch, m_pitchMin, m_pitchMax)) && (! m_bDuration || in (clocks, m_durationMin, m_durationMax))
               && (! m_bVelocity || in (velocity, m_velocityMin, m_velocityMax));
    }
};
