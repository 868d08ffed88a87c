/*
 * Offers the place of a new page and, for the blank-page command, what to put on it. A click
 * changes gInsertPageAfter or m_addToPage, and ShowChoices then lights the buttons from those two
 * values. The place is a global, so it outlives the dialog, while the content choice goes away
 * with it.
 */
#include "dialogs/CAddPageDlg.h"

bool gInsertPageAfter = false;

CAddPageDlg::CAddPageDlg (int cmd) : CDialog ({}), m_cmd (cmd) {}

void CAddPageDlg::CreateControls()
{
    if (IsBlank())
    {
        SetDialogSize (320, 174);
        CDialog::CreateControls();
        AddGroupBox (&m_locationBox, { 10, 10, 200, 60 }, true, TRANS ("Location"));
        AddButton (&m_before, this, { 20, 30, 180, 16 }, false, TRANS ("Before Current Page"));
        AddButton (&m_after, this, { 20, 50, 180, 16 }, false, TRANS ("After Current Page"));
        AddGroupBox (&m_addBox, { 10, 80, 200, 80 }, true, TRANS ("Add to Page"));
        const char* texts[3] = { "Nothing", "Title Page Text", "Instrumentation" };
        // The index i is the value stored in m_addToPage, so the texts must keep this order.
        for (int i = 0; i < 3; ++i)
            AddButton (&m_add[i], this, { 20, 100 + 20 * i, 180, 16 }, false, TRANS (texts[i]));
    }
    else
    {
        SetDialogSize (310, 70);
        CDialog::CreateControls();
        AddButton (&m_before, this, { 10, 12, 180, 16 }, false, TRANS ("Before Current Page"));
        AddButton (&m_after, this, { 10, 32, 180, 16 }, false, TRANS ("After Current Page"));
    }
    ShowChoices();
}

void CAddPageDlg::ShowChoices()
{
    m_before.setToggleState (! gInsertPageAfter, juce::dontSendNotification);
    m_after.setToggleState (gInsertPageAfter, juce::dontSendNotification);
    // These three are also set for the plain command, where they were never added to the dialog.
    for (int i = 0; i < 3; ++i)
        m_add[i].setToggleState (m_addToPage == i, juce::dontSendNotification);
}

void CAddPageDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    // Either button sets the place outright, so clicking the lit one again changes nothing.
    if (button == &m_before || button == &m_after)
        gInsertPageAfter = button == &m_after;
    for (int i = 0; i < 3; ++i)
        if (button == &m_add[i])
            m_addToPage = i;
    ShowChoices();
}
