/*
 * Asks a yes/no question in a modal box whose width follows its translated text. The constructor
 * measures the text and places the buttons, paint draws the three lines, and a click ends the
 * dialog with kYes or kNo, which AskTooManyBeats passes on from RunModal.
 */
#include "dialogs/CTooManyBeats.h"
#include "controls/CTheme.h"

CTooManyBeats::CTooManyBeats() : CDialog ({})
{
    m_lines[0] = TRANS ("Inserting this note places too many beats");
    m_lines[1] = TRANS ("for this voice in the current measure.");
    m_lines[2] = TRANS ("Do you wish to continue?");
    const juce::Font font = CTheme::UIFont (15.0f);
    // the question line is short in every language: only the first two set the width
    const int W = juce::jmax (300, font.getStringWidth (m_lines[0]), font.getStringWidth (m_lines[1])) + 40;
    SetDialogSize (W, 140);
    m_frame.setLookAndFeel (gLookAndFeel);
    m_frame.m_dialogFont = font;
    const juce::String yes = TRANS ("Yes"), no = TRANS ("No");
    const int B = juce::jmax (font.getStringWidth (yes), font.getStringWidth (no)) + 20;
    // The buttons are centred at one and two thirds of the width: with W = 360 and B = 60 they
    // start at 90 and 210.
    AddButton (&m_yesBtn, this, { W / 3 - B / 2, 110, B, 21 }, true, yes);
    AddButton (&m_noBtn, this, { 2 * W / 3 - B / 2, 110, B, 21 }, true, no);
    m_yesBtn.setExplicitFocusOrder (1);
    m_noBtn.setExplicitFocusOrder (2);
    setWantsKeyboardFocus (false);
    m_focusOnOpen = &m_yesBtn;
    m_results = { 0, kYes, kNo };
}

void CTooManyBeats::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    const int W = getWidth();
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (16.0f, juce::Font::bold));
    const int tops[3] = { 20, 40, 70 };
    // The bold 16-point text can be wider than the 15-point text measured in the constructor, so a
    // line may be squeezed to 70% to stay on one row.
    for (int i = 0; i < 3; ++i)
        g.drawFittedText (m_lines[i], 20, tops[i], W - 40, 30, juce::Justification::centred, 1, 0.7f);
}

void CTooManyBeats::buttonClicked (juce::Button* button)
{
    if (button == &m_yesBtn)
        EndDialog (kYes);
    else if (button == &m_noBtn)
        EndDialog (kNo);
}

int AskTooManyBeats()
{
    CTooManyBeats dlg;
    return dlg.RunModal (TRANS ("Caution"));
}
