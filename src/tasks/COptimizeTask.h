#pragma once
#include <vector>
#include "tasks/CCruise.h"

class CLine;

// "Hide/Show Staves" (command 8722): which staves of the cursor's system show, or the empty
// staves of every system from it on hidden or shown again; undone with the whole score.
// Message thread.
class COptimizeTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    // Hides the staves of the system whose track bars hold nothing but MIDI data and key
    // signatures; a system left without a shown staff keeps its first one.

    int m_mode = 0; // 0 per staff, 1 hide remaining empty staves, 2 show them
    std::vector<uint8_t> m_visible;
};
