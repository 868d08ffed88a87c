#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CColorListener.h"

// The program's theme-coloured text editor. While it has the focus it is modal: keys go to it,
// not to the page view, until Escape or a click elsewhere hands the focus to the main view.
// Message thread only.
class CTextEditor : public juce::TextEditor, public CColorListener
{
public:
    CTextEditor();
    ~CTextEditor() override;
    void focusGained (juce::Component::FocusChangeType cause) override;
    void inputAttemptWhenModal() override;
    void escapePressed() override;
    void ThemeChanged() override;

private:
    // Leaves the modal state and gives the keyboard to the main view.
    void GiveFocusBack();
};
