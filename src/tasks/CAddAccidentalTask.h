#pragma once
#include "tasks/CCruise.h"
#include "app/CommandIds.h"

class CRawNote;

// "Change Accidental" / "Delete Accidental": sets, toggles (a second press on the same code
// forces or unforces its display) or removes the accidental of each selected head, and gives
// every head of its tie chain and every tie in the chain the new pitch. Commands 20503-20505
// (parameter 1 sharp, 2 flat, 3 natural), 13313 (the tool's code), 13314 (delete, -1).
class CAddAccidentalTask : public CCruise
{
public:
    static constexpr int kDeleteAccidental = kCmdDeleteAccidental;

    // A walk that changes no head leaves no undo step.
    CAddAccidentalTask() { m_bDropUnaltered = true; }

    void DoItem() override;
    // With automatic spacing the bar makes room for the accidentals again.
    void EndVoice() override;

private:
    // Gives the heads tied to head `part` of note (in trkBar) the accidental and the ties the
    // pitch; dir -1 backwards, +1 forwards.
    void FollowChain (CRawNote* note, int part, CTrkBar* trkBar, int dir, int accidental, int pitch);
};
