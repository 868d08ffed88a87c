#pragma once
#include <cstdint>
#include "controls/CLabel.h"

// Single-line text entry edited in place with one click; follows the theme (a theme
// change while editing keeps text, caret and selection).
class CEditBox : public CLabel
{
public:
    CEditBox();
    void paint (juce::Graphics& g) override;
    juce::TextEditor* createEditorComponent() override;
    void editorAboutToBeHidden (juce::TextEditor* ed) override;
    void inputAttemptWhenModal() override;
    void ThemeChanged() override;

    int32_t m_caretPos = 0;               // caret when the editor last closed
    juce::TextEditor* m_editor = nullptr; // owned by the framework label
};
