/*
 * Chooses an operation, a property and an amount for changing notes, and passes them to the task
 * on Done. gModifySettings holds a separate value for each pair of property and operation, so
 * switching back brings the earlier number up again. Clicks and typing write there at once, and
 * after a click on an option Refresh rebuilds what is visible, enabled and in range. Cancel leaves
 * the task alone but does not undo the settings.
 */
#include "dialogs/CModifyDlg.h"
#include "tasks/CModifyTask.h"
#include "tasks/TPlaybackEditSettings.h"

namespace
{
// Fills the defaults once: the duration's scale value starts at 100, so finding a nonzero value
// there means the table is already loaded.
void InitModifySettings()
{
    auto& s = gModifySettings;
    if (s.values[0][1] != 0)
        return;
    // Columns follow the operation numbers. Set starts as 0 quarters plus 240 units, while Scale
    // and Set Legato (1 and 6) start at 100 percent and need no units.
    const int16_t duration[7] = { 0, 100, 0, 0, 0, 0, 100 };
    const int16_t units[7] = { 240, 0, 240, 240, 240, 240, 0 };
    const int16_t on[7] = { 80, 100, 64, 64, 127, 40, 0 };
    const int16_t off[7] = { 64, 100, 64, 64, 127, 40, 0 };
    for (int i = 0; i < 7; ++i)
    {
        s.values[0][i] = duration[i];
        s.values[1][i] = on[i];
        s.values[2][i] = off[i];
        s.units[i] = units[i];
    }
}
} // namespace

CModifyDlg::CModifyDlg (CModifyTask* task) : CDialog ({}), m_pTask (task) {}

// True when the amount is a length in quarters and units, which is a duration under any operation
// but Scale and Set Legato; those two take a percentage.
bool CModifyDlg::QuarterMode() const
{
    const auto& s = gModifySettings;
    return s.property == 0 && s.operation != 1 && s.operation != 6;
}

void CModifyDlg::CreateControls()
{
    InitModifySettings();
    SetDialogSize (460, 170);
    CDialog::CreateControls();
    AddGroupBox (&m_operationBox, { 10, 10, 160, 158 }, true, TRANS ("Operation"));
    const char* ops[7] = { "Set", "Scale", "Add Amount", "Subtract Amount", "Set Maximum", "Set Minimum", "Set Legato" };
    for (int i = 0; i < 7; ++i)
        AddButton (&m_operations[i], this, { 16, 26 + 20 * i, 150, 16 }, false, TRANS (ops[i]));
    AddGroupBox (&m_propertyBox, { 180, 10, 180, 78 }, true, TRANS ("Property"));
    const char* props[3] = { "Duration", "Key on velocity", "Key off velocity" };
    for (int j = 0; j < 3; ++j)
        AddButton (&m_properties[j], this, { 186, 26 + 20 * j, 160, 16 }, false, TRANS (props[j]));
    AddGroupBox (&m_valueBox, { 180, 98, 180, 56 }, true, TRANS ("Value To"));
    AddNumeric (&m_quarters, this, { 214, 116, 30, 19 }, true, false);
    AddNumeric (&m_units, this, { 260, 116, 30, 19 }, true, false);
    // This field overlaps the quarters and units fields on purpose of layout: Refresh makes either
    // the pair or the single field visible.
    AddNumeric (&m_value, this, { 230, 122, 30, 19 }, true, false);
    AddLabel (&m_qrtsLabel, { 209, 133, 40, 19 }, true, TRANS ("qrts"), 0);
    AddLabel (&m_unitsLabel, { 255, 133, 40, 19 }, true, TRANS ("units"), 0);
    AddLabel (&m_colon, { 250, 116, 10, 19 }, true, ":", 1);
    AddLabel (&m_percent, { 263, 122, 10, 19 }, true, "%", 1);
    Refresh();
}

void CModifyDlg::Refresh()
{
    auto& s = gModifySettings;
    const int op = s.operation, prop = s.property;
    const bool quarters = QuarterMode();
    // The casts give the list one element type, as the controls are of different classes.
    for (juce::Component* c : { (juce::Component*) &m_quarters, (juce::Component*) &m_units, (juce::Component*) &m_qrtsLabel,
                                (juce::Component*) &m_unitsLabel, (juce::Component*) &m_colon })
        c->setVisible (quarters);
    m_value.setVisible (! quarters);
    const bool percent = op == 1 || op == 6;
    m_percent.setVisible (! quarters && percent);
    if (quarters)
    {
        m_quarters.SetRangeAndValue (s.values[prop][op], 0, 99);
        // Units are stored per operation without a property index, because they are used for
        // durations alone.
        m_units.SetRangeAndValue (s.units[op], 0, 479);
    }
    else if (prop == 0)
        m_value.SetRangeAndValue (s.values[prop][op], 0, 999);
    else
        m_value.SetRangeAndValue (s.values[prop][op], 1, op == 1 ? 999 : 127);
    // Set Legato works on durations alone, so the two sides lock each other: a velocity property
    // disables it, and while it is chosen the velocity properties are disabled.
    m_operations[6].setEnabled (prop == 0);
    m_properties[1].setEnabled (op != 6);
    m_properties[2].setEnabled (op != 6);
    for (int i = 0; i < 7; ++i)
        m_operations[i].setToggleState (op == i, juce::dontSendNotification);
    for (int j = 0; j < 3; ++j)
        m_properties[j].setToggleState (prop == j, juce::dontSendNotification);
    // Picks the field that is visible in the current mode, since the other one is hidden.
    m_editOnOpen = quarters ? (CLabel*) &m_quarters : (CLabel*) &m_value;
    startTimer (100);
}

void CModifyDlg::buttonClicked (juce::Button* button)
{
    auto& s = gModifySettings;
    if (button == &m_doneBtn)
    {
        // The task receives its values here and nowhere else in the dialog; the amount is computed
        // from the settings, which typing has already updated.
        m_pTask->m_operation = s.operation;
        m_pTask->m_property = s.property;
        m_pTask->m_amount = CModifyTask::AmountOfSettings();
        return EndDialog (1);
    }
    if (button == &m_cancelBtn)
        return EndDialog (0);
    // Repeats the enabling rule from Refresh, so the settings cannot pair Set Legato with a
    // velocity even if such a click arrives.
    for (int i = 0; i < 7; ++i)
        if (button == &m_operations[i] && (i != 6 || s.property == 0))
            s.operation = (int16_t) i;
    for (int j = 0; j < 3; ++j)
        if (button == &m_properties[j] && (j == 0 || s.operation != 6))
            s.property = (int16_t) j;
    Refresh();
}

void CModifyDlg::labelTextChanged (juce::Label* label)
{
    auto& s = gModifySettings;
    const int op = s.operation, prop = s.property;
    if (label == &m_quarters)
        s.values[prop][op] = (int16_t) m_quarters.Clamp (m_quarters.GetValue());
    else if (label == &m_units)
        s.units[op] = (int16_t) m_units.Clamp (m_units.GetValue());
    else if (label == &m_value)
        s.values[prop][op] = (int16_t) m_value.Clamp (m_value.GetValue());
}
