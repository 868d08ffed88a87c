#pragma once
#include <vector>
#include "tasks/CCruise.h"

class CBarItem;

// "Set Voice" (9680-9687, target voice m_param 0-7): the selected notes (or the selected heads
// of chords), rests and symbols move into the target voice with what hangs on them. Moved
// heads join a note of the same clock there or replace its rest; both voices are then refilled
// and re-beamed. A notated note that overlaps an item of its own stream stays.
// Message thread only.
class CVoiceTask : public CCruise
{
public:
    CVoiceTask() { m_bDropUnaltered = true; }
    void CruiseTracks() override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;
    // A note or rest going whole to the target voice: its beams go, its slurs follow.
    void MoveAttached (CBarItem* item);

    std::vector<uint8_t> m_moved; // copies of the note records moved in the current pass
    int m_numMoved = 0;

private:
    void InsertMoved();
};
