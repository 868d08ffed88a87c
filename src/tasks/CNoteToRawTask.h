#pragma once
#include "tasks/CCruise.h"

class CNote;
class CRawNote;

// "Notes to Raw" (9665): each selected note becomes one raw note per head, at the time and
// with the length it plays (a tie chain becomes one raw note); the selected rests go.
class CNoteToRawTask : public CCruise
{
public:
    bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    int16_t m_notateVoices[8] {};
    int16_t m_notateStaves[8] {};

protected:
    // One marked note becomes a raw note per head (nothing when it has no heads left).
    void Convert (CNote* note, int clef, int key);
    // The tie chain leaving head h of the note joins its played length.
    void AbsorbTiedHeads (CNote* note, int h);
    // Saves the track bars a head ending at `end` (clocks from the start of measure `bar`)
    // reaches and raises the range's end to them.
    void SaveReach (int bar, int end);
};
