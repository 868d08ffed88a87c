#pragma once
#include "panels/layout/TLayoutSettings.h"
#include "tasks/CScoreTask.h"

// One undo step for a change of the main score's layout options: the whole score saved, the
// layout record kept beside it; undo and redo exchange both and refresh the parts page.
class CLayoutTask : public CScoreTask
{
public:
    void UndoRedo() override;

    TLayoutSettings m_savedLayout;
};

// Pushes a CLayoutTask named `name` on the main score's undo list before the caller changes
// the layout; null without a main score or when the score could not be saved.
CLayoutTask* BeginLayoutChange (const juce::String& name);
