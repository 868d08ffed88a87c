/*
 * Shows the shared playback settings and writes each click or typed number straight back to them.
 * CreateControls lays out the controls and ends with ShowSettings, which loads their states and
 * ranges. A click changes the setting first and then calls ShowSettings, so the boxes follow the
 * settings. A typed number goes the other way, from the field through its clamp into the setting.
 * Done and Cancel only end the dialog with 1 or 0; neither touches the settings.
 */
#include "dialogs/COffsetDlg.h"
#include "controls/CTheme.h"
#include "tasks/COffsetTimeTask.h"

COffsetDlg::COffsetDlg() : CDialog ({}) {}

void COffsetDlg::CreateControls()
{
    auto& s = gPlaybackTimeSettings;
    // A velocity of zero or less counts as not set and becomes 80 before ShowSettings loads the
    // field, whose range starts at 1.
    if (s.velocity <= 0)
        s.velocity = 80;
    SetDialogSize (400, 190);
    CDialog::CreateControls();
    const juce::Font font = CTheme::UIFont (15.0f);
    AddGroupBox (&m_allBox, { 8, 10, 290, 74 }, true, TRANS ("All Symbols"));
    AddButton (&m_offsetBox, this, { 16, 30, 100, 16 }, false, TRANS ("Offset playback by"), &font);
    // Each control in a row starts from the right edge of the one before, so they must be added
    // from left to right.
    AddNumeric (&m_offset, this, { m_offsetBox.getRight() + 2, 30, 30, 19 }, true, false);
    AddLabel (&m_clocksLabel[0], { m_offset.getRight() + 5, 30, 60, 19 }, true, TRANS ("clocks"), 1);
    AddButton (&m_play, this, { 16, 60, 100, 16 }, false, TRANS ("Play"));
    AddGroupBox (&m_frameBox, { 8, 94, 290, 94 }, true, TRANS ("Chord Symbols and Guitar Frames"));
    AddButton (&m_hold, this, { 16, 114, 100, 16 }, false, TRANS ("Hold for"), &font);
    AddNumeric (&m_quarters, this, { m_hold.getRight() + 2, 114, 30, 19 }, true, false);
    AddLabel (&m_qtrsAnd, { m_quarters.getRight() + 3, 114, 100, 19 }, true, TRANS ("qtrs and"), 1, &font);
    AddNumeric (&m_clocks, this, { m_qtrsAnd.getRight() + 2, 114, 30, 19 }, true, false);
    AddLabel (&m_clocksLabel[1], { m_clocks.getRight() + 5, 114, 60, 19 }, true, TRANS ("clocks"), 1);
    AddButton (&m_roll, this, { 16, 138, 100, 16 }, false, TRANS ("Roll attack from"), &font);
    AddNumeric (&m_rollStart, this, { m_roll.getRight() + 2, 138, 30, 19 }, true, false);
    AddLabel (&m_to, { m_rollStart.getRight() + 3, 138, 100, 19 }, true, TRANS ("to"), 1, &font);
    AddNumeric (&m_rollEnd, this, { m_to.getRight() + 2, 138, 30, 19 }, true, false);
    AddLabel (&m_clocksLabel[2], { m_rollEnd.getRight() + 5, 138, 60, 19 }, true, TRANS ("clocks"), 1);
    AddButton (&m_velocityBox, this, { 16, 162, 100, 16 }, false, TRANS ("Velocity"), &font);
    AddNumeric (&m_velocity, this, { m_velocityBox.getRight() + 4, 162, 30, 19 }, true, false);
    ShowSettings();
}

// Sets the boxes without notification, so refreshing them does not call buttonClicked and flip the
// settings again.
void COffsetDlg::ShowSettings()
{
    const auto& s = gPlaybackTimeSettings;
    m_offsetBox.setToggleState (s.bOffset, juce::dontSendNotification);
    m_play.setToggleState (s.bPlay, juce::dontSendNotification);
    m_hold.setToggleState (s.bHold, juce::dontSendNotification);
    m_roll.setToggleState (s.bRoll, juce::dontSendNotification);
    m_velocityBox.setToggleState (s.bVelocity, juce::dontSendNotification);
    m_offset.SetRangeAndValue (s.offset, -127, 127);
    // The hold is stored as one number of clocks, 480 to the quarter, and shown in two fields:
    // 1000 appears as 2 quarters and 40 clocks.
    m_quarters.SetRangeAndValue (s.holdClocks / 480, 0, 99);
    m_clocks.SetRangeAndValue (s.holdClocks % 480, 0, 479);
    m_rollStart.SetRangeAndValue (s.rollStart, -127, 127);
    m_rollEnd.SetRangeAndValue (s.rollEnd, -127, 127);
    m_velocity.SetRangeAndValue (s.velocity, 1, 127);
}

void COffsetDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        return EndDialog (1);
    if (button == &m_cancelBtn)
        return EndDialog (0);
    auto& s = gPlaybackTimeSettings;
    // The flag in the settings is flipped rather than read from the box, so it does not matter
    // whether the box has already changed its own state.
    if (button == &m_offsetBox)
        s.bOffset = ! s.bOffset;
    else if (button == &m_play)
        s.bPlay = ! s.bPlay;
    else if (button == &m_hold)
        s.bHold = ! s.bHold;
    else if (button == &m_roll)
        s.bRoll = ! s.bRoll;
    else if (button == &m_velocityBox)
        s.bVelocity = ! s.bVelocity;
    ShowSettings();
}

// Stores the edited field, clamped to the range ShowSettings gave it. Both hold fields share one
// setting, so a change in either recomputes the total from the two: 2 and 40 give 2 * 480 + 40 =
// 1000.
void COffsetDlg::labelTextChanged (juce::Label* label)
{
    auto& s = gPlaybackTimeSettings;
    if (label == &m_offset)
        s.offset = (int16_t) m_offset.Clamp (m_offset.GetValue());
    else if (label == &m_quarters || label == &m_clocks)
        s.holdClocks = (int16_t) (m_quarters.Clamp (m_quarters.GetValue()) * 480 + m_clocks.Clamp (m_clocks.GetValue()));
    else if (label == &m_rollStart)
        s.rollStart = (int16_t) m_rollStart.Clamp (m_rollStart.GetValue());
    else if (label == &m_rollEnd)
        s.rollEnd = (int16_t) m_rollEnd.Clamp (m_rollEnd.GetValue());
    else if (label == &m_velocity)
        s.velocity = (int16_t) m_velocity.Clamp (m_velocity.GetValue());
    // Zero quarters and zero clocks would make an empty hold, so at least one clock is kept. This
    // check and the one for velocity run after an edit of whichever field.
    if (s.holdClocks <= 0)
        s.holdClocks = 1;
    if (s.velocity <= 0)
        s.velocity = 1;
}
