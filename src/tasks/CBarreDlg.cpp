/*
 * Edits the caller's TBarreSettings in place: a click or a new fret goes straight into the struct,
 * and after a click Refresh sets the buttons from it. Done and Cancel differ only in the result, 1
 * or 0, so a caller that wants Cancel to drop the edits has to pass a copy.
 */
#include "tasks/CBarreDlg.h"
#include "tasks/TBarreSettings.h"

TBarreSettings gBarreSettings;

CBarreDlg::CBarreDlg (TBarreSettings* settings, bool locked) : CDialog ("Edit Barre"), m_pSettings (settings), m_bLocked (locked)
{
}

void CBarreDlg::CreateControls()
{
    SetDialogSize (420, 170);
    CDialog::CreateControls();
    AddGroupBox (&m_typeBox, { 8, 10, 100, 110 }, true, TRANS ("Type"));
    const char* styles[3] = { "II", "1/2 BII", "1/2 CII" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_style[i], this, { 16, 30 + 21 * i, 100 - 16, 16 }, false, TRANS (styles[i]));

    AddGroupBox (&m_showBox, { 118, 10, 100, 110 }, true, TRANS ("Show"));
    AddButton (&m_brackets, this, { 126, 30, 84, 16 }, false, TRANS ("Brackets"));
    const char* lines[3] = { "Solid", "Dashed", "Dotted" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_line[i], this, { 126, 51 + 21 * i, 84, 16 }, false, TRANS (lines[i]));

    AddGroupBox (&m_stringsBox, { 228, 10, 110, 110 }, true, TRANS ("Strings Barred"));
    const char* amounts[6] = { "All", "1/6", "1/3", "1/2", "2/3", "5/6" };
    // Two columns of three: entry 4, "2/3", lands at x 286, y 51. The index is the value stored as
    // amount.
    for (int i = 0; i < 6; ++i)
        AddButton (&m_amount[i], this, { 236 + 50 * (i / 3), 30 + 21 * (i % 3), 80, 16 }, false, amounts[i]);

    AddNumeric (&m_fret, this, { 195, 130, 30, 19 }, true, false);
    m_fret.SetRangeAndValue (m_pSettings->fret, 1, 31);
    AddLabel (&m_fretLabel, { 95, 130, 96, 19 }, true, TRANS ("Fret") + ":", 2);

    // Locking covers style, fret and strings; brackets and line type stay editable.
    for (juce::Component* c : { (juce::Component*) &m_style[0], (juce::Component*) &m_style[1],
                                (juce::Component*) &m_style[2], (juce::Component*) &m_fret })
        c->setEnabled (! m_bLocked);
    for (CRadioBtn& b : m_amount)
        b.setEnabled (! m_bLocked);
    Refresh();
}

void CBarreDlg::Refresh()
{
    // Set without notification, so no click comes back to buttonClicked.
    const auto set = [] (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); };
    for (int i = 0; i < 3; ++i)
    {
        set (m_style[i], i == m_pSettings->style);
        set (m_line[i], i == m_pSettings->lineType);
    }
    for (int i = 0; i < 6; ++i)
        set (m_amount[i], i == m_pSettings->amount);
    set (m_brackets, m_pSettings->showBrackets);
}

void CBarreDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn || button == &m_cancelBtn)
    {
        EndDialog (button == &m_doneBtn ? 1 : 0);
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (button == &m_style[i])
            m_pSettings->style = i;
        if (button == &m_line[i])
            m_pSettings->lineType = i;
    }
    for (int i = 0; i < 6; ++i)
        if (button == &m_amount[i])
            m_pSettings->amount = i;
    if (button == &m_brackets)
        m_pSettings->showBrackets = m_brackets.getToggleState();
    // Turns off the other buttons of a group, since each toggle is worked out from the stored
    // index.
    Refresh();
}

void CBarreDlg::labelTextChanged (juce::Label* label)
{
    // Needs no Refresh, which does not touch the fret field.
    if (label == &m_fret)
        m_pSettings->fret = m_fret.GetValue();
}
