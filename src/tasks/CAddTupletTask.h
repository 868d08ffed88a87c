#pragma once
#include "tasks/CCruise.h"

class CBeam;
class CRawHead;

// "Add Tuplet" and its fixed-ratio commands: the selected notes and rests of each stream of
// each measure become one tuplet (3:2, 5:4, 6:4, 7:4, or the tuplet dialog's ratio for 9592).
// The unit value follows from the items' total length; with "Change playback durations" the
// played lengths are scaled, otherwise the notes keep where they sound. A tuplet applied again
// over the same notes replaces the old one. Message thread only.
class CAddTupletTask : public CCruise
{
public:
    static constexpr int kMaxItems = 128;

    // 9592 asks the tuplet dialog (Cancel ends the command); the others preset the ratio.
    bool DoDialog() override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;
    // The pass holds raw notes: every head becomes a note of the unit value on the unit grid.
    void MakeRawTuplet();

    int m_numItems = 0;
    int m_beamClock = -1;          // clock of the first beam met in the pass; -1 none
    CBeam* m_pCurBeam = nullptr;   // the last beam marked for rebuilding
    CRawHead* m_items[kMaxItems] {}; // the collected notes, rests and raw notes, walk order

private:
    void MarkBeam (CBeam* beam);
    void BuildTuplet (bool raw);
    // Copies the collected items onto the unit grid and puts the copies in their place.
    void RebuildOnGrid (bool raw, int unitIndex, int unitClocks, double unit);
    bool m_bMadeTuplet = false; // some pass of the whole task built a tuplet
};
