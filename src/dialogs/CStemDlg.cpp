/*
 * Edits one stem height held by the caller, who passes a pointer to it. CreateControls shows the
 * height in hundredths of a staff space, and buttonClicked writes it back in quarter spaces on
 * Done only, so a cancelled dialog leaves it as it was.
 */
#include "dialogs/CStemDlg.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"

CStemDlg::CStemDlg (int* height) : CDialog ({}), m_pHeight (height) {}

void CStemDlg::CreateControls()
{
    SetDialogSize (gUILanguage == 1 ? 290 : 260, 90);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    AddButton (&m_default, this, { 16, 40, 150, 16 }, false, TRANS ("Set to default height"), &font);
    AddButton (&m_setTo, this, { 16, 64, 150, 16 }, false, TRANS ("Set to"), &font);
    m_default.setToggleState (true, juce::dontSendNotification);
    AddNumeric (&m_field, this, { m_setTo.getRight() + 2, 64, 30, 19 }, true, true);
    // Quarter spaces become hundredths: a height of 14 is loaded as 350, which is 3.50 spaces.
    m_field.SetRangeAndValue (MulDiv (*m_pHeight, 100, 4), 0, 9999);
    AddLabel (&m_spaces, { m_field.getRight() + 4, 64, 50, 19 }, true, TRANS ("spaces"), 1);
}

void CStemDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        *m_pHeight = m_default.getToggleState() ? 14 : MulDiv (m_field.GetValue(), 4, 100);
        return EndDialog (1);
    }
    if (button == &m_cancelBtn)
        return EndDialog (0);
    const bool byDefault = button == &m_default;
    if (button == &m_default || button == &m_setTo)
    {
        m_default.setToggleState (byDefault, juce::dontSendNotification);
        m_setTo.setToggleState (! byDefault, juce::dontSendNotification);
    }
}
