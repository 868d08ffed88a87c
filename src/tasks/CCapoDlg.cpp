/*
 * Lets the user choose a capo fret and one of three suffix displays. A click on a radio button
 * changes m_capoTextPos at once, while the fret is taken from its field only on Done. Cancel
 * closes with 0 and restores nothing, so the caller must use the values only after the result 1.
 */
#include "tasks/CCapoDlg.h"
#include "app/AppGlobals.h"

CCapoDlg::CCapoDlg (int capoPos, int capoTextPos)
    : CDialog ("Set Capo Position"), m_capoPos (capoPos), m_capoTextPos (capoTextPos)
{
}

void CCapoDlg::CreateControls()
{
    // the French, German and Spanish labels are longer
    const bool wide = gUILanguage == 1 || gUILanguage == 3 || gUILanguage == 8;
    SetDialogSize (wide ? 340 : 300, 120);
    CDialog::CreateControls();
    AddLabel (&m_label, { 16, 30, 150, 19 }, true, TRANS ("Set capo on fret"), 1);
    AddNumeric (&m_fret, this, { 170, 30, 30, 19 }, true, false);
    m_fret.SetRangeAndValue (m_capoPos, 0, 24);
    const char* texts[3] = { "Don't show original suffix", "Show original suffix above frame",
                             "Show altered suffix below frame" };
    // The button's index is the value stored in m_capoTextPos, so the order of the texts must
    // match the meaning of 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_text[i], this, { 16, 60 + 22 * i, 300, 16 }, false, TRANS (texts[i]));
        m_text[i].setToggleState (i == m_capoTextPos, juce::dontSendNotification);
    }
    m_editOnOpen = &m_fret;
    startTimer (100);
}

void CCapoDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        m_capoPos = m_fret.GetValue();
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (button == &m_text[i])
            m_capoTextPos = i;
    // All three are set again from the stored choice, so the previous button goes off; no
    // notification is sent for these changes.
    for (int i = 0; i < 3; ++i)
        m_text[i].setToggleState (i == m_capoTextPos, juce::dontSendNotification);
}
