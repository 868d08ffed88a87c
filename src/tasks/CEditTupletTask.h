#pragma once
#include "items/CTuplet.h"
#include "tasks/CCruise.h"

// "Edit Tuplet" (13073) on the cursor's tuplet: the tuplet dialog edits a copy of the record,
// which goes back over the tuplet, or whose bracket, slur, break and second-number settings
// go to every tuplet of the score ("Change all tuplets to this style"). Message thread only.
class CEditTupletTask : public CCruise
{
public:
    // The cursor's item must be a tuplet; Cancel ends the command.
    bool DoDialog() override;
    void Execute() override;

    CTuplet m_tuplet;           // the record the dialog edits
    bool m_bApplyToAll = false; // "Change all tuplets to this style"

private:
    CTuplet* m_pTarget = nullptr; // the cursor's tuplet
};
