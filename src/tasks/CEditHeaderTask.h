#pragma once
#include <juce_graphics/juce_graphics.h>
#include "score/THeaderItem.h"
#include "tasks/CCruise.h"

// "Edit Header" (index 0, 1) and "Edit Footer" (2, 3): edits header or footer `param` in its
// dialog, which writes every change into the score at once. The task keeps the record as it
// was; undo and redo exchange the two. Message thread only.
class CEditHeaderTask : public CCruise
{
public:
    CEditHeaderTask();
    // Runs the dialog pointing at m_anchor; false on Cancel (the record put back).
    bool DoDialog() override;
    // The edit is done by the dialog.
    void Execute() override { SetChanged (true); }
    void UndoRedo() override;

    THeaderItem m_saved {};
    juce::Rectangle<int> m_anchor; // screen pixels
};
