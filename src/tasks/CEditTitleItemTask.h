#pragma once
#include <juce_graphics/juce_graphics.h>
#include "score/TTitleItem.h"
#include "tasks/CCruise.h"

// "Edit Title", "Edit Instructions", "Composer", "Copyright": edits title-page text `param`
// (0-3) in its dialog, which writes every change into the score at once. The task keeps the
// text as it was; undo and redo exchange the two. Message thread only.
class CEditTitleItemTask : public CCruise
{
public:
    CEditTitleItemTask();
    // Runs the dialog pointing at m_anchor; false on Cancel (the text put back).
    bool DoDialog() override;
    // The edit is done by the dialog.
    void Execute() override { SetChanged (true); }
    void UndoRedo() override;

    TTitleItem m_saved {};
    juce::Rectangle<int> m_anchor; // screen pixels
};
