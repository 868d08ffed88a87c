#pragma once
#include <vector>
#include "app/CommandIds.h"
#include "score/TItemSV.h"
#include "tasks/CCruise.h"

class CRawNote;
class CTrkBar;

// "Move to Previous/Next Staff" (9634, 9635): the selected notes go into the staff above or
// below. There they replace a rest that covers them, join a note at their clock as one chord,
// or, when they would overlap that staff's notes, go into its lowest free voice. Three walks
// per track: a survey, the move of the heads (after an overlap), the voices or the merge.
class CMoveToStaffTask : public CCruise
{
public:
    void Execute() override;
    void CruiseTrack() override;
    void CruiseTrkBar() override;
    void DoItem() override;
    // The ties, glissandi and slides at the head, and for a one-head note its beam and slurs,
    // go to voice v.
    void MoveAttachedToVoice (CRawNote* note, int part, int voice, CTrkBar* trkBar);

    int Delta() const { return m_cmd == kCmdMoveToPreviousStaff ? -1 : 1; }
    // The next chord split finds no room after `splits` more succeed; -1 never. Tests use it
    // to show what a failed split does.
    static void FailSplitAfter (int splits);

    int m_phase = 0;
    bool m_bOverlap = false;
    int m_targetVoice = -1;
    bool m_targetVoicesUsed[8] {};
    std::vector<TItemSV> m_streams;
    bool m_bAny = false;

private:
    void AddUniqueSV (TItemSV sv);
    void Survey (CRawNote* note, int target);
    // Splits off the unselected heads of a chord; the selected part, which goes on.
    CRawNote* SplitChord (CRawNote* note);
    void Place (CRawNote* note, int target);
};
