#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

// The program's push button, drawn in the interface theme: the dialog style (wants focus)
// or the panel button face. Owners read the stored press data in buttonClicked.
class CButton : public juce::TextButton
{
public:
    CButton();

    void mouseDown (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
    virtual bool IsMenuButton() { return false; }

    int32_t m_justification = 4;  // 1 left, 2 right, else centred
    int32_t m_fontHeight = 14;    // pixels
    int32_t m_glyphOffset = 5;    // vertical glyph offset of font-character buttons
    bool m_bHighlighted = false;  // drawn as the default button
    bool m_bRounded = true;
    bool m_bFramed = false;       // dialog-style face always gets the bright frame
    bool m_bWantsFocus = false;   // takes the keyboard focus, dialog-style face
    int32_t m_mouseDownPos[2] = { 0, 0 };
    juce::ModifierKeys m_mouseDownMods;
    int32_t m_clickCount = 0;

protected:
    void StorePress (const juce::MouseEvent& e);
};
