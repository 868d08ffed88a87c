#pragma once
#include "tasks/CCruise.h"

class CRawNote;

// "Add Interval": adds one head a diatonic interval above the highest selected head (commands
// 9504-9511: 9th down to 2nd above) or below the lowest (9520-9527: 2nd down to 9th below),
// spelled in the key. The selection stays.
class CAddIntervalTask : public CCruise
{
public:
    // A walk that meets no note leaves no undo step.
    CAddIntervalTask() { m_bDropUnaltered = true; }
    void DoItem() override;
    void EndVoice() override;
    // The note after the change (the record moves when it grows).
    virtual CRawNote* BuildNote (CRawNote* note);
    // Staff steps of the command: +8 for 9504 … +1 for 9511, -1 for 9520 … -8 for 9527.
    static int IntervalOf (int cmd);

protected:
    // Repaints and marks for the bar's repair the slurs over the note and its tuplet.
    void MarkAttached (CRawNote* note);
};
