/*
 * Lets the user choose a transposition type, a direction and an interval, kept in plain members
 * that the controls mirror. Switching the type refills the one combo box from the other list of
 * names and selects the interval last used with that type. Clicks change the flags first, and
 * ShowToggles then sets the radio buttons from them.
 */
#include "dialogs/CTransposeDlg.h"
#include "items/CPitchUtil.h"

CTransposeDlg::CTransposeDlg() : CDialog ({}) {}

void CTransposeDlg::CreateControls()
{
    SetDialogSize (320, 120);
    CDialog::CreateControls();
    AddGroupBox (&m_typeBox, { 8, 10, 120, 62 }, true, TRANS ("Type"));
    AddButton (&m_diatonicBtn, this, { 18, 28, 90, 16 }, false, TRANS ("Diatonic"));
    AddButton (&m_chromaticBtn, this, { 18, 48, 90, 16 }, false, TRANS ("Chromatic"));
    AddGroupBox (&m_directionBox, { 132, 10, 96, 62 }, true, TRANS ("Direction"));
    AddButton (&m_upBtn, this, { 142, 28, 90, 16 }, false, TRANS ("Up"));
    AddButton (&m_downBtn, this, { 142, 48, 90, 16 }, false, TRANS ("Down"));
    AddLabel (&m_intervalLabel, { 14, 90, 54, 19 }, true, TRANS ("Interval") + ":", 2);
    AddComboBox (&m_intervals, this, { 70, 90, 156, 20 }, true);
    FillIntervals();
    ShowToggles();
}

void CTransposeDlg::FillIntervals()
{
    m_intervals.clear (juce::dontSendNotification);
    m_pInterval = m_bDiatonic ? &m_diatonicInterval : &m_chromaticInterval;
    const int count = m_bDiatonic ? 8 : 19;
    // Item ids start at 1 because a JUCE combo box keeps id 0 for "nothing selected"; the rest of
    // the code works with the index from 0.
    for (int i = 0; i < count; ++i)
        m_intervals.addItem (TRANS (m_bDiatonic ? gPitchUtil.GetIntervalName (i) : gPitchUtil.GetChromaticIntervalName (i)),
                             i + 1);
    *m_pInterval = juce::jlimit (0, count - 1, *m_pInterval);
    // The notification arrives later through the message loop, and comboBoxChanged then stores the
    // same index again.
    m_intervals.setSelectedItemIndex (*m_pInterval, juce::sendNotificationAsync);
}

void CTransposeDlg::ShowToggles()
{
    // Both buttons of a pair are set from one flag, so they cannot disagree, and no notification
    // is sent.
    m_diatonicBtn.setToggleState (m_bDiatonic, juce::dontSendNotification);
    m_chromaticBtn.setToggleState (! m_bDiatonic, juce::dontSendNotification);
    m_upBtn.setToggleState (m_bUp, juce::dontSendNotification);
    m_downBtn.setToggleState (! m_bUp, juce::dontSendNotification);
}

void CTransposeDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    if (button == &m_diatonicBtn || button == &m_chromaticBtn)
    {
        m_bDiatonic = button == &m_diatonicBtn;
        FillIntervals();
    }
    else if (button == &m_upBtn || button == &m_downBtn)
        m_bUp = button == &m_upBtn;
    ShowToggles();
}

void CTransposeDlg::comboBoxChanged (juce::ComboBox* box)
{
    // An index below 0 means nothing is selected, and storing it would lose the remembered
    // interval.
    if (box != &m_intervals || box->getSelectedItemIndex() < 0)
        return;
    (m_bDiatonic ? m_diatonicInterval : m_chromaticInterval) = box->getSelectedItemIndex();
}
