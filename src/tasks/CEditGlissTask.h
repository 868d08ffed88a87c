#pragma once
#include <juce_graphics/juce_graphics.h>
#include "items/CGlissando.h"
#include "tasks/CCruise.h"

// "Edit Glissando" (command 13062, from a glissando's edit): CGlissDlg changes the live
// glissando with every choice; Done keeps it as one undo step, Cancel puts its bytes back.
// Message thread.
class CEditGlissTask : public CCruise
{
public:
    bool DoDialog() override;
    // The dialog has already changed the glissando.
    void Execute() override {}

    juce::Rectangle<int> m_target;
    CGlissando m_saved;
};
