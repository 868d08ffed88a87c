#pragma once
#include "tasks/CCruise.h"
#include "app/CommandIds.h"
#include <vector>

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
    // The step of the command: slots sideways (-1, 0, 1), units up (1) or down (-1).
    int StepX() const { return m_cmd == kCmdNudgeLeft ? -1 : m_cmd == kCmdNudgeRight ? 1 : 0; }
    int StepY() const { return m_cmd == kCmdNudgeUp ? 1 : m_cmd == kCmdNudgeDown ? -1 : 0; }

    bool m_bWalking = false;
    bool m_bShiftedTie = false;
    bool m_bFirstStep = true;
    int m_numAtStart = 0; // items selected when the task began

private:
    void NudgeNote (class CRawNote* note);
    // The measure's selected texts and tempo marks: they are not in any track bar, so the walk
    // never meets them; once per measure and step, however many tracks the range holds.
    void NudgeBarItems();
    void NudgeBarItem (class CBarItem* item);
    std::vector<int> m_barItemsDone; // measures whose bar-level items this step moved
    bool m_bTempoMoved = false;
    void Sound (class CRawNote* note);
};
