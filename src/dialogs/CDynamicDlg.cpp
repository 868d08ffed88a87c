/*
 * Edits the dynamic behind m_pDynamic, which must be set before Run because building the controls
 * already reads it. Look, channel and controller number go into the record as soon as their
 * control changes; kind, value, play type, mute and the all-voices flag wait for Done. After a
 * Cancel the working copy may therefore already differ, and only a true result from Run marks it
 * as accepted. The scope choices leave through the static members.
 */
#include "dialogs/CDynamicDlg.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "controls/ComboFillers.h"
#include "items/CDynamic.h"

namespace
{
void SetOn (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); }
} // namespace

bool CDynamicDlg::Run (const juce::Rectangle<int>& screenTarget)
{
    CreateControls();
    return RunPointingAt (TRANS ("Edit Dynamic"), screenTarget) != 0;
}

void CDynamicDlg::CreateControls()
{
    // Reset before the controls read them below; a cancelled dialog leaves these defaults behind,
    // not the scope of an earlier Done.
    s_bInThisTrack = false;
    s_bInEntireScore = false;
    s_bIncludeValues = true;
    SetDialogSize (400, 316);
    CDialog::CreateControls();
    CDynamic& d = *m_pDynamic;

    AddGroupBox (&m_displayBox, { 8, 8, 384, 70 }, true, TRANS ("Display"));
    AddLabel (&m_markLabel, { 16, 28, 70, 19 }, true, TRANS ("Dynamic") + ":", 2);
    AddButton (&m_markBtn, this, { 90, 28, 34, 19 }, false, {});
    AddButton (&m_opaque, this, { 150, 28, 150, 16 }, false, TRANS ("Opaque"));
    AddButton (&m_parens, this, { 150, 50, 150, 16 }, false, TRANS ("Parentheses"));

    AddGroupBox (&m_playBox, { 8, 84, 384, 130 }, true, TRANS ("Playback"));
    AddButton (&m_velocity, this, { 16, 104, 100, 16 }, false, TRANS ("Velocity"));
    AddButton (&m_controller, this, { 16, 126, 100, 16 }, false, TRANS ("Controller") + ":");
    AddComboBox (&m_ctrlCombo, this, { 120, 124, 160, 19 }, true);
    // The controller and channel lists are filled before TransferValues selects an entry in them.
    m_sound.FillControllerList (&m_ctrlCombo, {});
    AddLabel (&m_channelLabel, { 16, 150, 100, 19 }, true, TRANS ("Use Channel") + ":", 2);
    AddComboBox (&m_channelCombo, this, { 120, 150, 160, 19 }, true);
    FillChannelCombo (&m_channelCombo);
    AddLabel (&m_valueLabel, { 16, 176, 100, 19 }, true, TRANS ("Value") + ":", 2);
    AddNumeric (&m_value, this, { 120, 176, 30, 19 }, true, false);
    m_value.SetRange (1, 127);
    AddButton (&m_play, this, { 290, 104, 90, 16 }, false, TRANS ("Play"));
    AddButton (&m_allVoices, this, { 290, 126, 100, 16 }, false, TRANS ("On all voices"));

    AddGroupBox (&m_scopeBox, { 8, 220, 384, 66 }, true, TRANS ("Change all of this type"));
    AddButton (&m_inTrack, this, { 16, 240, 150, 16 }, false, TRANS ("In this track"));
    AddButton (&m_includeValues, this, { 180, 240, 150, 16 }, false, TRANS ("Include values"));
    AddButton (&m_inScore, this, { 16, 262, 150, 16 }, false, TRANS ("In entire score"));

    TransferValues (true);
    // Play type 0 is velocity and 1 is controller. With any other value neither button is lit, and
    // Done then stores 1 unless Velocity is picked.
    SetOn (m_controller, d.GetPlayType() == 1);
    SetOn (m_velocity, d.GetPlayType() == 0);
    // Replaces the selection TransferValues just made: a stored number below 0 is shown as
    // controller 7, while 64 stays 64. Done stores the shown controller even when Velocity is
    // selected.
    SetControllerCombo (&m_ctrlCombo, d.GetCtrlNum() < 0 ? 7 : d.GetCtrlNum());
    SetOn (m_play, ! d.IsMute());
    SetOn (m_allVoices, d.IsAllVoices());
    SetOn (m_inTrack, s_bInThisTrack);
    SetOn (m_inScore, s_bInEntireScore);
    SetOn (m_includeValues, s_bIncludeValues);
    SetOn (m_parens, d.HasParens());
    SetOn (m_opaque, d.IsOpaque());
}

// The two directions are not mirror images: the channel is only read here, since comboBoxChanged
// writes it, and the play type is only written, since CreateControls sets the radio buttons.
void CDynamicDlg::TransferValues (bool toDialog)
{
    CDynamic& d = *m_pDynamic;
    if (toDialog)
    {
        SetControllerCombo (&m_ctrlCombo, d.GetCtrlNum());
        SetChannelCombo (&m_channelCombo, d.m_channelNum);
        m_value.SetValue (d.m_value);
        m_markBtn.m_index = d.GetKind();
        return;
    }
    // A negative index means no mark is shown; the record then keeps its kind.
    if (m_markBtn.m_index >= 0)
        d.SetKind (m_markBtn.m_index);
    d.SetCtrlNum (GetControllerCombo (&m_ctrlCombo));
    d.SetValue (m_value.GetValue());
    d.SetPlayType (m_velocity.getToggleState() ? 0 : 1);
}

void CDynamicDlg::buttonClicked (juce::Button* button)
{
    CDynamic& d = *m_pDynamic;
    if (button == &m_doneBtn)
    {
        TransferValues (false);
        d.SetMute (! m_play.getToggleState());
        // Bit 0 holds "On all voices" and the other bits are kept: 0x06 with the box ticked
        // becomes 0x07.
        d.m_flags1 = (uint8_t) ((d.m_flags1 & ~1) | (m_allVoices.getToggleState() ? 1 : 0));
        s_bInThisTrack = m_inTrack.getToggleState();
        s_bInEntireScore = m_inScore.getToggleState();
        s_bIncludeValues = m_includeValues.getToggleState();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_velocity || button == &m_controller)
    {
        // Sets both buttons explicitly so that exactly one is lit; the play type is read from them
        // on Done.
        SetOn (m_velocity, button == &m_velocity);
        SetOn (m_controller, button == &m_controller);
    }
    else if (button == &m_markBtn)
    {
        // The choice stays in the button until Done, so the record's kind does not change yet.
        m_markBtn.Choose();
        m_markBtn.repaint();
    }
    else
    {
        // Reached by the remaining check boxes as well, so a click on Play simply writes the same
        // two look values again.
        d.SetOpaque (m_opaque.getToggleState());
        d.SetEnclosureType (m_parens.getToggleState() ? 1 : 0);
    }
}

void CDynamicDlg::comboBoxChanged (juce::ComboBox* box)
{
    CDynamic& d = *m_pDynamic;
    if (box == &m_ctrlCombo)
    {
        // Picking a controller also switches playback to Controller. Code that sets the two
        // buttons must keep them opposite, because TransferValues looks only at Velocity.
        SetOn (m_controller, true);
        SetOn (m_velocity, false);
        d.SetCtrlNum (GetControllerCombo (&m_ctrlCombo));
    }
    else if (box == &m_channelCombo)
        d.m_channelNum = (int16_t) std::max (0, GetChannelCombo (&m_channelCombo));
}
