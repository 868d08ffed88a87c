#pragma once
#include "tasks/CCruise.h"

// "Add Mark": an articulation, ornament, fermata, arpeggio or jazz mark toggled on each
// selected note (and the fermatas and pauses on rests). The palette ids 20992-21504 name the
// mark; 13613 takes the symbol palette's current tool. With Alt down on a chord the first
// selected head becomes the mark's key switch and leaves the chord. The selection stays.
class CAddMarkTask : public CCruise
{
public:
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;
    // Fermatas and pauses change the playback times: the tempo map follows undo and redo.
    void UndoRedo() override;

    // The mark type and index of a command (the tool's for 13613); articulation: the mark
    // comes from the articulation palette (its arpeggio arrows and tie rule apply).
    static void GetMarkOfCommand (int cmd, int& type, int& index, bool& articulation);

    bool m_bArpeggio = false;
    bool m_bGrandStaff = false;
    bool m_bAny = false; // an item took or lost the mark
};
