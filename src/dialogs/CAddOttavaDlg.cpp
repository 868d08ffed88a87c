/*
 * Shows the task's ottava settings as buttons and writes each click back to the task. The task is
 * the only store: buttonClicked changes a field, then ShowFields sets the buttons again from the
 * fields, which also keeps the radio groups exclusive. Done and Cancel differ here only in the
 * result, 1 or 0, and neither copies or restores a setting.
 */
#include "dialogs/CAddOttavaDlg.h"
#include "tasks/CAddOttavaTask.h"

CAddOttavaDlg::CAddOttavaDlg (CAddOttavaTask* task) : CDialog ({}), m_pTask (task) {}

void CAddOttavaDlg::CreateControls()
{
    SetDialogSize (380, 140);
    CDialog::CreateControls();
    AddGroupBox (&m_typeBox, { 8, 10, 100, 124 }, true, TRANS ("Type") + ":");
    const char* types[3] = { "8va", "8vb", "15ma" };
    // The button's index is the type number the task stores, so the order of the names matters:
    // 15ma is 2.
    for (int i = 0; i < 3; ++i)
        AddButton (&m_type[i], this, { 16, 28 + 20 * i, 100, 16 }, false, TRANS (types[i]));
    AddGroupBox (&m_showBox, { 120, 10, 160, 124 }, true, TRANS ("Show") + ":");
    AddButton (&m_courtesy, this, { 128, 28, 150, 16 }, false, TRANS ("Courtesies (8va)"));
    AddButton (&m_showVA, this, { 128, 48, 150, 16 }, false, TRANS ("va, vb, ma"));
    AddButton (&m_brackets, this, { 128, 68, 150, 16 }, false, TRANS ("Brackets"));
    AddButton (&m_dashed, this, { 144, 88, 100, 16 }, false, TRANS ("Dashed"));
    AddButton (&m_dotted, this, { 144, 108, 100, 16 }, false, TRANS ("Dotted"));
    ShowFields();
}

// Sets the buttons without notification, so refreshing them does not come back as clicks.
void CAddOttavaDlg::ShowFields()
{
    for (int i = 0; i < 3; ++i)
        m_type[i].setToggleState (m_pTask->m_ottavaType == i, juce::dontSendNotification);
    m_courtesy.setToggleState (m_pTask->m_bCourtesy, juce::dontSendNotification);
    m_showVA.setToggleState (m_pTask->m_bShowVA, juce::dontSendNotification);
    m_brackets.setToggleState (m_pTask->m_bShowBrackets, juce::dontSendNotification);
    m_dashed.setToggleState (m_pTask->m_bDashed, juce::dontSendNotification);
    // Dashed and dotted share one flag, so exactly one of them is lit.
    m_dotted.setToggleState (! m_pTask->m_bDashed, juce::dontSendNotification);
}

void CAddOttavaDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    for (int i = 0; i < 3; ++i)
        if (button == &m_type[i])
            m_pTask->m_ottavaType = i;
    // The task's flag is flipped rather than read from the button, whose own state is overwritten
    // by ShowFields below.
    if (button == &m_courtesy)
        m_pTask->m_bCourtesy = ! m_pTask->m_bCourtesy;
    else if (button == &m_showVA)
        m_pTask->m_bShowVA = ! m_pTask->m_bShowVA;
    else if (button == &m_brackets)
        m_pTask->m_bShowBrackets = ! m_pTask->m_bShowBrackets;
    else if (button == &m_dashed || button == &m_dotted)
        m_pTask->m_bDashed = button == &m_dashed;
    ShowFields();
}
