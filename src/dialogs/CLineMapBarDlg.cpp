/*
 * Lays out the staff map dialog and edits the copy in m_map. The two check boxes write to that
 * copy at each click, while the offsets and the line mask are collected only on Done, so after
 * Cancel m_map may hold changed flags but keeps the offsets and lines it was given.
 */
#include "dialogs/CLineMapBarDlg.h"

void CLineMapBarDlg::Setup (const TStaffMap& map)
{
    SetDialogSize (280, 280);
    CDialog::CreateControls();
    m_map = map;
    // The copy is switched on whatever the given map says, so "Enable" starts ticked and Done
    // returns a map in use unless the user clears the box.
    m_map.use = 1;
    m_box.m_lineMap = m_map.lineMap;
    AddChildAt (&m_box, 8, 8, 170, 170);
    AddLabel (&m_startLabel, { 8, 186, 90, 19 }, true, TRANS ("Start offset") + ":", 2);
    AddNumeric (&m_start, this, { 102, 186, 30, 19 }, true, false);
    m_start.SetRangeAndValue (m_map.startOffset, 0, 100);
    AddLabel (&m_startPct, { 136, 186, 20, 19 }, true, "%", 1);
    AddLabel (&m_endLabel, { 8, 210, 90, 19 }, true, TRANS ("End offset") + ":", 2);
    AddNumeric (&m_end, this, { 102, 210, 30, 19 }, true, false);
    m_end.SetRangeAndValue (m_map.endOffset, 0, 100);
    AddLabel (&m_endPct, { 136, 210, 20, 19 }, true, "%", 1);
    AddButton (&m_enable, this, { 8, 236, 120, 16 }, false, TRANS ("Enable"));
    m_enable.setToggleState (m_map.use != 0, juce::dontSendNotification);
    AddButton (&m_clefAtEnd, this, { 8, 256, 160, 16 }, false, TRANS ("Show clef at end"));
    m_clefAtEnd.setToggleState (m_map.clefAtEnd != 0, juce::dontSendNotification);
}

void CLineMapBarDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        m_map.startOffset = (int16_t) m_start.GetValue();
        m_map.endOffset = (int16_t) m_end.GetValue();
        m_map.lineMap = m_box.m_lineMap;
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_enable)
        m_map.use = m_enable.getToggleState() ? 1 : 0;
    else if (button == &m_clefAtEnd)
        m_map.clefAtEnd = m_clefAtEnd.getToggleState() ? 1 : 0;
}
