#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "tasks/CScoreTask.h"
#include "commands/CurrentRecords.h"

// "Edit Engraver Settings" (kind 0) or "Edit Note Spacing Settings" (kind 1): a snapshot of the
// whole score, pushed on the shown score's undo list before the engraver panel changes it.
// Undo and redo also give the spacing slider back the position it had and reload the panel.
class CEngraverTask : public CScoreTask
{
public:
    enum EKind { kEngraver = 0, kNoteSpacing = 1 };

    // Begins on gActiveScore and pushes itself on its undo list; false (nothing pushed, the
    // caller deletes the task) when the snapshot failed.
    bool Open (int kind, juce::Slider* slider, int sliderValue);
    void UndoRedo() override;

    juce::Component::SafePointer<juce::Slider> m_slider; // the panel's, not owned
    uint8_t m_kind = kEngraver;
    int32_t m_sliderValue = 6;
};
