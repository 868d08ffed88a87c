/*
 * Lets the user pick a controller renumbering and a value operation, keeping the state in
 * gModifyCtrlSettings and not in the controls. Clicks and typed numbers change the settings, and
 * ShowSettings sets the controls from them when the dialog is built and after option clicks. Done
 * and Cancel differ just in the result they return.
 */
#include "dialogs/CModifyCtrlDlg.h"
#include <algorithm>
#include "controls/CTheme.h"
#include "tasks/TPlaybackEditSettings.h"

namespace
{
// The order is the operation number: it has to match the values in CtrlOperationValue and the row
// index used throughout the dialog.
const char* const kCtrlOperationTexts[4] = { "Set value to", "Scale value by", "Add Amount", "Subtract Amount" };

// Returns a pointer into the global settings, so callers can read or write the amount of an
// operation. An op outside 0 to 3 is clamped, so 7 gives the subtract amount.
int* CtrlOperationValue (int op)
{
    auto& s = gModifyCtrlSettings;
    int* values[4] = { &s.setValue, &s.scalePct, &s.addAmount, &s.subtractAmount };
    return values[std::clamp (op, 0, 3)];
}
} // namespace

CModifyCtrlDlg::CModifyCtrlDlg() : CDialog ({}) {}

void CModifyCtrlDlg::CreateControls()
{
    SetDialogSize (340, 174);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    const juce::String reassign = TRANS ("Reassign controller"), to = TRANS ("to");
    // the radio buttons line up their fields on the widest of the texts
    int c = 0;
    bool first = true;
    for (const juce::String& t : { reassign, to, TRANS (kCtrlOperationTexts[0]), TRANS (kCtrlOperationTexts[1]),
                                   TRANS (kCtrlOperationTexts[2]), TRANS (kCtrlOperationTexts[3]) })
    {
        const int w = font.getStringWidth (t);
        // Each further text adds at least 6 pixels, so the result can exceed the widest text: if
        // the first is 100 wide and the others are short, c ends at 100 + 5 * 6 = 130.
        c = first ? w : std::max (w, c + 6);
        first = false;
    }
    AddButton (&m_reassign, this, { 16, 30, font.getStringWidth (reassign) + 16, 16 }, false, reassign);
    AddNumeric (&m_from, this, { m_reassign.getRight() + 4, 30, 30, 19 }, true, false);
    AddLabel (&m_toLabel, { m_from.getRight() + 4, 30, font.getStringWidth (to), 19 }, true, to, 1);
    AddNumeric (&m_to, this, { m_toLabel.getRight() + 4, 30, 30, 19 }, true, false);
    AddButton (&m_modifyValue, this, { 16, 64, 150, 16 }, false, TRANS ("Modify Value"));
    for (int i = 0; i < 4; ++i)
    {
        const int y = 86 + 20 * i;
        AddButton (&m_operations[i], this, { 26, y, c + 10, 16 }, false, TRANS (kCtrlOperationTexts[i]));
        // The buttons share one width, so starting each field at its button's right edge puts the
        // fields in one column.
        AddNumeric (&m_values[i], this, { m_operations[i].getRight(), y, 30, 19 }, true, false);
    }
    ShowSettings();
}

void CModifyCtrlDlg::ShowSettings()
{
    const auto& s = gModifyCtrlSettings;
    m_reassign.setToggleState (s.bReassign, juce::dontSendNotification);
    m_modifyValue.setToggleState (s.bModifyValue, juce::dontSendNotification);
    m_from.SetRangeAndValue (s.fromCtrl, 0, 127);
    m_to.SetRangeAndValue (s.toCtrl, 0, 127);
    for (int i = 0; i < 4; ++i)
    {
        m_operations[i].setToggleState (s.operation == i, juce::dontSendNotification);
        // Scaling is a percentage from 10 to 900; the other three amounts may run from -127 to
        // 127.
        m_values[i].SetRangeAndValue (*CtrlOperationValue (i), i == 1 ? 10 : -127, i == 1 ? 900 : 127);
    }
}

void CModifyCtrlDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    auto& s = gModifyCtrlSettings;
    if (button == &m_reassign)
        s.bReassign = ! s.bReassign;
    else if (button == &m_modifyValue)
        s.bModifyValue = ! s.bModifyValue;
    for (int i = 0; i < 4; ++i)
        if (button == &m_operations[i])
        {
            s.operation = i;
            // Choosing an operation also turns value modification on, so the choice is not left
            // without effect.
            s.bModifyValue = true;
        }
    ShowSettings();
}

void CModifyCtrlDlg::labelTextChanged (juce::Label* label)
{
    auto& s = gModifyCtrlSettings;
    if (label == &m_from)
        s.fromCtrl = m_from.Clamp (m_from.GetValue());
    else if (label == &m_to)
        s.toCtrl = m_to.Clamp (m_to.GetValue());
    for (int i = 0; i < 4; ++i)
        if (label == &m_values[i])
            *CtrlOperationValue (i) = m_values[i].Clamp (m_values[i].GetValue());
}
