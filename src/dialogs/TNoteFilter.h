#pragma once
#include "dialogs/TNoteCriteria.h"

// The note criteria of "Note Filter": one record for the whole program, kept between runs
// and scores while it runs (not saved).
struct TNoteFilter : TNoteCriteria
{
    bool m_bPosition = false;
    bool m_bMultiples = false;
    int16_t m_position = 0; // slider values 0-15 (SliderValueToClocks)
    int16_t m_multiple = 0;
};

extern TNoteFilter gNoteFilter;

// The clocks a filter slider value 0-15 stands for: 0, 15, 30, 45, 60, 90, ... 1920, 2880.
int SliderValueToClocks (int v);
