/*
 * Lays out a two-button question and ends the dialog with the answer: the constructor sizes the
 * box to its message, and a button press handled by buttonClicked closes it with 1 or 0.
 */
#include "controls/CYesNoWithArrow.h"

CYesNoWithArrow::CYesNoWithArrow (const juce::String& message, const juce::String& cancelText,
                                  const juce::String& confirmText)
    : CDialog ({}), m_message (message)
{
    const juce::Font font (14.0f);
    const int W = juce::jmax (font.getStringWidth (message), 300) + 40;
    SetDialogSize (W, 130);
    // Both buttons take the wider text's width plus 20 and are centred on the thirds of W: the
    // least W, 340, gives centres 113 and 226.
    const int B = juce::jmax (font.getStringWidth (cancelText), font.getStringWidth (confirmText)) + 20;
    AddButton (&m_confirmBtn, this, { W / 3 - B / 2, 100, B, 21 }, true, confirmText);
    AddButton (&m_noBtn, this, { 2 * (W / 3) - B / 2, 100, B, 21 }, true, cancelText);
    setWantsKeyboardFocus (false);
    m_confirmBtn.m_bHighlighted = true;
    m_confirmBtn.setExplicitFocusOrder (1);
    m_noBtn.setExplicitFocusOrder (2);
}

void CYesNoWithArrow::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (m_message, 20, 30, getWidth() - 40, 40, juce::Justification::centred, 3, 1.0f);
}

void CYesNoWithArrow::buttonClicked (juce::Button* b)
{
    EndDialog (b == &m_confirmBtn ? 1 : 0);
}

void CYesNoWithArrow::PressDone()
{
    // Goes through the button's own click, so the keyboard ends the dialog by the same route as
    // the mouse.
    m_confirmBtn.triggerClick();
}
