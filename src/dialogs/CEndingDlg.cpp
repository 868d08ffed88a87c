/*
 * Edits an ending's pass mask and text through pointers that must be set before CreateControls
 * runs. Ticking a pass rebuilds the text, but typing a text leaves the ticks alone. Done writes
 * mask and text to the ending, while a font is written through m_pFont as soon as it is chosen.
 */
#include "dialogs/CEndingDlg.h"
#include "dialogs/CFontDlg.h"
#include "items/CEnding.h"

void CEndingDlg::CreateControls()
{
    SetDialogSize (300, 110);
    CDialog::CreateControls();
    for (int n = 0; n < 8; ++n)
    {
        // Two rows of four: pass 6 has n = 5, so it sits at x = 66, y = 30 and shows bit 1 << 5.
        AddButton (&m_passes[n], this, { 16 + 50 * (n % 4), n < 4 ? 10 : 30, 50, 16 }, false, juce::String (n + 1));
        m_passes[n].setToggleState ((m_pEnding->m_numPasses & (1 << n)) != 0, juce::dontSendNotification);
    }
    AddLabel (&m_textLabel, { 16, 60, 100, 19 }, true, TRANS ("Text") + ":", 1);
    AddEditBox (&m_text, this, { 16, 80, 140, 19 }, true);
    m_text.setText (m_pEnding->GetText(), juce::dontSendNotification);
    AddButton (&m_fontBtn, this, { 166, 80, 60, 21 }, true, TRANS ("Font"));
    m_focusOnOpen = &m_text;
    m_editOnOpen = &m_text;
    startTimer (100);
}

juce::String CEndingDlg::TextOfTicks() const
{
    juce::StringArray ticked;
    for (int n = 0; n < 8; ++n)
        if (m_passes[n].getToggleState())
            ticked.add (juce::String (n + 1));
    return ticked.isEmpty() ? juce::String() : ticked.joinIntoString (",") + ".";
}

void CEndingDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        int mask = 0;
        for (int n = 0; n < 8; ++n)
            if (m_passes[n].getToggleState())
                mask |= 1 << n;
        // The field holds one bit for each pass, not a count: passes 1 and 3 give 1 | 4 = 5.
        m_pEnding->m_numPasses = (uint8_t) mask;
        m_pEnding->SetText (m_text.getText (true));
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_fontBtn)
    {
        // The chooser works on a copy, so backing out of it leaves the font and the flag
        // unchanged.
        TFontInfo f = *m_pFont;
        if (ChooseFont (f))
        {
            *m_pFont = f;
            *m_pFontChosen = true;
        }
        return;
    }
    for (auto& box : m_passes)
        if (button == &box)
            m_text.setText (TextOfTicks(), juce::dontSendNotification);
}
