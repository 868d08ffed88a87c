/*
 * Lets the user choose which staves to re-space and two page options, held in static members that
 * outlive the dialog. A click writes straight to those statics, whichever button later closes the
 * dialog, and ShowChoices then sets the controls from them. CreateControls ends the same way, so a
 * new dialog opens on the stored choices.
 */
#include "dialogs/CRespaceDlg.h"

int CRespaceDlg::s_scope = 1;
bool CRespaceDlg::s_reflow = true;
bool CRespaceDlg::s_fill = false;

void CRespaceDlg::ResetSettings()
{
    s_scope = 1;
    s_reflow = true;
    s_fill = false;
}

CRespaceDlg::CRespaceDlg() : CDialog ({}) {}

void CRespaceDlg::CreateControls()
{
    SetDialogSize (320, 160);
    CDialog::CreateControls();
    const char* texts[4] = { "Current staff", "Current system", "Current page", "Entire score" };
    for (int i = 0; i < 4; ++i)
        AddButton (&m_scope[i], this, { 10, 20 + 20 * i, 200, 16 }, false, TRANS (texts[i]));
    AddButton (&m_reflow, this, { 10, 104, 250, 16 }, false, TRANS ("Reflow score"));
    AddButton (&m_fill, this, { 10, 126, 250, 16 }, false, TRANS ("Fill to bottom of page"));
    ShowChoices();
}

// At most one scope button ends up on, because s_scope can equal just one i. The controls follow
// the statics and are not read back.
void CRespaceDlg::ShowChoices()
{
    for (int i = 0; i < 4; ++i)
        m_scope[i].setToggleState (s_scope == i, juce::dontSendNotification);
    m_reflow.setToggleState (s_reflow, juce::dontSendNotification);
    m_fill.setToggleState (s_fill, juce::dontSendNotification);
}

void CRespaceDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    if (button == &m_reflow)
        s_reflow = ! s_reflow;
    else if (button == &m_fill)
        s_fill = ! s_fill;
    for (int i = 0; i < 4; ++i)
        if (button == &m_scope[i])
            s_scope = i;
    ShowChoices();
}
