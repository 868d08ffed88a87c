#pragma once
#include "tasks/CCruise.h"
#include "app/CommandIds.h"

// "Nudge Left/Right/Up/Down" (8592-8595): the selected items one small step sideways (to the
// neighbouring rhythmic slot) or up and down (a note's selected heads one scale step, or one
// semitone). The Edit dispatcher runs further steps of a held key on the same task, so the
// whole series is one undo step. 13376 and 13377 shift the selected heads' played times by
// m_param clocks (the graphic view). The selection stays.
class CNudgeTask : public CCruise
{
public:
    void BeginCruise (CScore* score, const juce::String& name, int cmd, int param) override;
    // One step: the walk, then the repaint at once.
    void CruiseTracks() override;
    void DoItem() override;
    void EndVoice() override;

    bool IsVertical() const { return m_cmd == kCmdNudgeUp || m_cmd == kCmdNudgeDown; }

    bool m_bWalking = false;
    bool m_bShiftedTie = false;
    bool m_bFirstStep = true;
    int m_numAtStart = 0; // items selected when the task began

private:
    void NudgeNote (class CRawNote* note);
    void Sound (class CRawNote* note);
};
