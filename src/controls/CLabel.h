#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CColorListener.h"

// The program's text label: white in dialogs (component identifier set), theme colour 15
// in panels.
class CLabel : public juce::Label, public CColorListener
{
public:
    void paint (juce::Graphics& g) override;
    void ThemeChanged() override;

protected:
    bool IsDialogControl() const { return getComponentID().isNotEmpty(); }
};
