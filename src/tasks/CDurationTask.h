#pragma once
#include "tasks/CCruise.h"

// "Change Note Value" (note-value keys, command = value index 0-8) gives the selected notes
// and rests a new value without dots; "Convert to Rest" (20579) turns selected notes into
// rests and rests into one-head notes. Each pass then re-times, refills and re-beams its
// stream. The selection stays. Message thread only.
class CDurationTask : public CCruise
{
public:
    // Takes the value index from cmd (any command but 20579).
    void BeginCruise (CScore* score, const juce::String& name, int cmd, int param) override;
    // The value to apply: index 0 breve .. 8 hundred-twenty-eighth; the changed heads play
    // for the step-input percentage of it.
    void SetValues (int valueIndex);
    void DoItem() override;
    void EndVoice() override;

    int m_valueIndex = 3;
    int16_t m_playDuration = 432; // clocks
    int m_fromClock = -1;         // first note or rest of the pass; -1 none

private:
    void ConvertNoteRest();
    void NoteToRest();
    void RestToNote();
};
