/*
 * Runs the end-repeat settings: Setup lays out the controls and loads gRepeatCount, while an edit
 * of the count field or Done writes it back. The winged state stays in m_winged for the caller to
 * read.
 */
#include "dialogs/CRepeatDlg.h"
#include "controls/CTheme.h"

int gRepeatCount = 2;

void CRepeatDlg::Setup (bool hasRecord, bool winged)
{
    SetDialogSize (220, 80);
    CDialog::CreateControls();
    AddButton (&m_winged, this, { 10, 10, 140, 16 }, false, TRANS ("Winged repeat"));
    m_winged.setToggleState (winged, juce::dontSendNotification);
    if (! hasRecord)
        return;
    const juce::String text = TRANS ("Repeat");
    const int w = CTheme::UIFont (15.0f).getStringWidth (text);
    AddLabel (&m_countLabel, { 10, 40, w, 19 }, true, text, 1);
    AddNumeric (&m_count, this, { 10 + w + 4, 40, 30, 19 }, true, false);
    m_count.SetRangeAndValue (gRepeatCount, 1, 99);
}

void CRepeatDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // Setup adds the count field just for a repeat with a record, so a field without a parent
        // holds no count to keep.
        if (m_count.getParentComponent() != nullptr)
            gRepeatCount = m_count.GetValue();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

void CRepeatDlg::labelTextChanged (juce::Label* label)
{
    if (label == &m_count)
        gRepeatCount = m_count.GetValue();
}
