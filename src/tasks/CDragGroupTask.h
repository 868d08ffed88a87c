#pragma once
#include "tasks/CDragTask.h"

// "Drag Symbols": a press on a selected item while several are selected drags the whole
// selection. Vertically notes step their pitch and other items move by 25 page units a step;
// horizontally everything moves by the drag. In "Edit MIDI data" a vertical drag on a velocity
// bar changes every selected head's velocity and a horizontal drag on a note their played
// start or end. The dragged note sounds. The whole score is saved at Begin.
class CDragGroupTask : public CDragTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

private:
    // Every selected head of the range: velocity up by the upward travel (1..127).
    void DragVelocities (TDragInfo* info);
    // Every selected head of the range: the dragged note's edge moves by the step's clocks.
    void DragPlayTimes (TDragInfo* info);
    template <typename F>
    void ForEachSelectedHead (F&& f);
    CRawNote* DraggedNote() const;
    void Sound (bool on);

    int m_firstBar = 0x7fff, m_lastBar = -1, m_firstTrack = 0x7fff, m_lastTrack = -1;
    float m_vAccum = 0.0f;
    int m_noteIndex = -1;
    int m_noteBar = 0;
    int m_selCount = 0;
};
