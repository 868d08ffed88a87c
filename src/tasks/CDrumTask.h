#pragma once
#include "tasks/CCruise.h"

// "Add Drum Mark", the percussion palette on the selected notes: grace notes before a note
// (13582), the first head's parentheses (13584), a circle, plus, sticking letter or arrow
// mark (13585-13590). The selection is cleared.
class CDrumTask : public CCruise
{
public:
    // A walk that meets no note leaves no undo step.
    CDrumTask() { m_bDropUnaltered = true; }
    void DoItem() override;
    void EndVoice() override;
    // N one-head eighth grace notes, beamed when N is 2 or more, played just before the note.
    void InsertGraceNotes();
};
