#pragma once
#include "tasks/CCruise.h"
#include "app/CommandIds.h"

// "Flip Accidental": respells the selected heads enharmonically (9601), only their sharps
// (9602 Sharps to Flats) or only their flats (9603 Flats to Sharps), and chord symbols and
// guitar frames with them; whole tie chains are respelled. The selection stays.
class CEnharmonicTask : public CCruise
{
public:
    // A walk that respells nothing leaves no undo step.
    CEnharmonicTask() { m_bDropUnaltered = true; }
    static constexpr int kEnharmonic = kCmdEnharmonic, kSharpsToFlats = kCmdSharpsToFlats, kFlatsToSharps = kCmdFlatsToSharps, kBassEnharmonic = kCmdBassEnharmonic;

    void CruiseTracks() override;
    void CruiseTrkBar() override;
    void DoItem() override;
    void EndVoice() override;

    bool m_bSingleVoice = false; // the current staff of the track bar holds fewer than two voices
};
