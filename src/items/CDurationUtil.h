#pragma once

// Note values and their lengths in clocks (480 per quarter note). Stateless; callers use the
// one instance gDurationUtil. Any thread.
//
// Note-value index: 0 breve, 1 whole, 2 half, 3 quarter, 4 eighth, 5 16th, 6 32nd, 7 64th,
// 8 128th.
class CDurationUtil
{
public:
    // Clocks of note-value index 0-8; 0 for any other index.
    int GetClocks (int index) const;
    // Sounding length in clocks: the value, each dot adding half of the previous addition,
    // then scaled by tupletBot / tupletTop when tupletTop is not 0. Not rounded.
    double GetDuration (int index, int numDots, int tupletTop, int tupletBot) const;
    // Largest note value not longer than clocks, 0-7 (anything shorter than a 64th is 7).
    int GetIndex (int clocks) const;
    // The same index and 0-2 dots.
    void GetIndexAndDots (int clocks, int* pIndex, int* pDots) const;
};

extern CDurationUtil gDurationUtil;
