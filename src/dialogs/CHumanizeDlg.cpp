/*
 * Shows the four ranges of gHumanizeSettings as rows of a check box and a number, and writes them
 * back on Done. Zero stands for off both ways: it opens as an unticked row, and an unticked row is
 * stored as 0, dropping its number.
 */
#include "dialogs/CHumanizeDlg.h"
#include "controls/CTheme.h"
#include "tasks/TPlaybackEditSettings.h"

CHumanizeDlg::CHumanizeDlg() : CDialog ({}) {}

void CHumanizeDlg::CreateControls()
{
    SetDialogSize (340, 100);
    CDialog::CreateControls();
    const char* texts[4] = { "Randomize start times with", "Randomize end times with", "Randomize velocities with",
                             "Randomize tempos with" };
    // The widest translated text, measured in bold, sets the width of the check boxes and so the
    // left edge of the numbers.
    const juce::Font bold = CTheme::UIFont (15.0f, juce::Font::bold);
    int a = 0;
    for (const char* t : texts)
        a = juce::jmax (a, bold.getStringWidth (TRANS (t)));
    a += 10;
    const auto& s = gHumanizeSettings;
    const int values[4] = { s.startRange, s.endRange, s.velocityRange, s.tempoRange };
    for (int i = 0; i < 4; ++i)
    {
        AddButton (&m_rows[i], this, { 10, 10 + 20 * i, a, 16 }, false, TRANS (texts[i]));
        m_rows[i].setToggleState (values[i] != 0, juce::dontSendNotification);
        AddNumeric (&m_ranges[i], this, { a + 16, 10 + 20 * i, 30, 19 }, true, false);
        m_ranges[i].SetRangeAndValue (values[i], 0, 1000);
    }
}

void CHumanizeDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_cancelBtn)
        return EndDialog (0);
    if (button != &m_doneBtn)
        return;
    int v[4];
    // A ticked row is held to its range, so 1500 is stored as 1000; a ticked 0 opens unticked next
    // time.
    for (int i = 0; i < 4; ++i)
        v[i] = m_rows[i].getToggleState() ? m_ranges[i].Clamp (m_ranges[i].GetValue()) : 0;
    auto& s = gHumanizeSettings;
    s.startRange = v[0];
    s.endRange = v[1];
    s.velocityRange = v[2];
    s.tempoRange = v[3];
    EndDialog (1);
}
