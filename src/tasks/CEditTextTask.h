#pragma once
#include <juce_graphics/juce_graphics.h>
#include "tasks/CScoreTask.h"

// "Edit Text": the undo step of the text dialog. The dialog itself saves, edits and inserts;
// the task only carries the saves and the rectangle the dialog points at (screen pixels).
class CEditTextTask : public CScoreTask
{
public:
    // The dialog names the step after the kind of text ("Measure Text").
    void SetName (const juce::String& name) { m_name = name; }
    juce::Rectangle<int> m_anchor;
};
