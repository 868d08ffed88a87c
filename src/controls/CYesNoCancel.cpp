#include "controls/CYesNoCancel.h"

CYesNoCancel::CYesNoCancel (const juce::String& heading, const juce::String& message)
    : CDialog ({}), m_heading (heading), m_message (message)
{
    const juce::Font font (14.0f);
    int textWidth = font.getStringWidth (heading);
    for (const auto& line : juce::StringArray::fromLines (message))
        textWidth = juce::jmax (textWidth, font.getStringWidth (line));
    const int W = juce::jmax (textWidth, 320) + 40;
    SetDialogSize (W, 150);
    HideDoneButton();
    HideCancelButton();
    const int B = 80;
    AddButton (&m_noBtn, this, { 20, 120, B, 21 }, true, TRANS ("No"));
    AddButton (&m_cancelBtn2, this, { W - 2 * B - 30, 120, B, 21 }, true, TRANS ("Cancel"));
    AddButton (&m_yesBtn, this, { W - B - 20, 120, B, 21 }, true, TRANS ("Yes"));
    m_yesBtn.m_bHighlighted = true;
    m_results = { kNo, kCancel, kYes };
}

void CYesNoCancel::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (m_heading, 20, 20, getWidth() - 40, 24, juce::Justification::centred, 1, 1.0f);
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (m_message, 20, 50, getWidth() - 40, 56, juce::Justification::centred, 3, 1.0f);
}

void CYesNoCancel::buttonClicked (juce::Button* b)
{
    if (b == &m_yesBtn)
        EndDialog (kYes);
    else if (b == &m_noBtn)
        EndDialog (kNo);
    else
        EndDialog (kCancel);
}

int CYesNoCancel::Ask (const juce::String& title, const juce::String& heading, const juce::String& message)
{
    CYesNoCancel dlg (heading, message);
    return dlg.RunModal (title);
}
