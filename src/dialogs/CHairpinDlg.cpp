/*
 * Edits a hairpin's seven playback values, its dynamic marks, text and playback settings. Run
 * calls CreateControls, which needs m_pHairpin set and copies the hairpin into the controls.
 * Choosing a mark sets one of the anchor values 0, 3 and 6, and Interpolate works out those
 * between. Most settings wait in the controls until Done writes them back, but the font and the
 * channel go into the hairpin as soon as they are chosen.
 */
#include "dialogs/CHairpinDlg.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "controls/ComboFillers.h"
#include "dialogs/CFontDlg.h"
#include "items/CHairpin.h"
#include "score/CTrack.h"

namespace
{
void SetToggle (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); }
constexpr int kCurveX = 50;
} // namespace

bool CHairpinDlg::Run (const juce::Rectangle<int>& screenTarget)
{
    CreateControls();
    return RunPointingAt (TRANS ("Edit Hairpin"), screenTarget) != 0;
}

void CHairpinDlg::CreateControls()
{
    // These shared choices go back to their defaults each time the controls are built; Done stores
    // the user's choices in them for use after the dialog.
    s_bInThisTrack = false;
    s_bInEntireScore = false;
    s_bIncludeValues = true;
    SetDialogSize (440, 454);
    CDialog::CreateControls();
    CHairpin& h = *m_pHairpin;
    const bool text = h.UsesText();

    AddChildAt (&m_curve, kCurveX, 8, 340, 150);
    AddLabel (&m_hint, { 0, 162, 440, 16 }, true, TRANS ("Hold shift key down for straight lines"), 0);
    AddLabel (&m_valuesLabel, { 0, 184, kCurveX + 66 - 12 - 4, 19 }, true, TRANS ("Values") + ":", 2);
    for (int i = 0; i < 7; ++i)
    {
        // The fields sit 38 apart from x = 104. The marks below use three times that step, at 102,
        // 216 and 330, so mark j stands under value 3 * j.
        AddNumeric (&m_values[i], this, { kCurveX + 66 - 12 + 38 * i, 184, 30, 19 }, true, false);
        m_values[i].SetRange (1, 127);
        m_curve.m_fields[i] = &m_values[i];
    }
    for (int j = 0; j < 3; ++j)
    {
        CDynamicBtn& b = m_marks[j];
        AddButton (&b, this, { kCurveX + 66 - 14 + 38 * 3 * j, 208, 34, 20 }, false, {});
        // The stored type is one higher than the button's index, so type 0 gives index -1.
        // TransferValues adds the 1 back.
        b.m_index = h.m_dynamicType[j] - 1;
        b.m_bOfferNone = true;
    }
    // The middle mark belongs to value 3, which is an anchor only when IsBoth holds.
    m_marks[1].setVisible (h.IsBoth());

    AddGroupBox (&m_playBox, { 8, 236, 424, 100 }, true, TRANS ("Playback"));
    AddButton (&m_velocity, this, { 16, 256, 100, 16 }, false, TRANS ("Velocity"));
    AddButton (&m_controller, this, { 16, 278, 100, 16 }, false, TRANS ("Controller") + ":");
    AddComboBox (&m_ctrlCombo, this, { 120, 276, 160, 19 }, true);
    m_sound.FillControllerList (&m_ctrlCombo, {});
    AddLabel (&m_channelLabel, { 16, 302, 100, 19 }, true, TRANS ("Use Channel") + ":", 2);
    AddComboBox (&m_channelCombo, this, { 120, 302, 160, 19 }, true);
    FillChannelCombo (&m_channelCombo);
    SetChannelCombo (&m_channelCombo, h.m_channelNum);
    AddButton (&m_play, this, { 300, 256, 120, 16 }, false, TRANS ("Play"));
    AddButton (&m_allVoices, this, { 300, 278, 120, 16 }, false, TRANS ("On all voices"));

    AddGroupBox (&m_scopeBox, { 8, 342, text ? 164 : 350, 90 }, true, TRANS ("Change all of this type"));
    AddButton (&m_inTrack, this, { 16, 362, 150, 16 }, false, TRANS ("In this track"));
    if (text)
    {
        AddGroupBox (&m_textBox, { 180, 342, 252, 90 }, true, TRANS ("Text"));
        AddEditBox (&m_text, this, { 188, 362, 160, 19 }, true);
        m_text.setText (h.GetText(), juce::dontSendNotification);
        AddButton (&m_fontBtn, this, { 354, 361, 70, 21 }, true, TRANS ("Font"));
        AddButton (&m_showDashes, this, { 188, 388, 150, 16 }, false, TRANS ("Show dashes"));
        SetToggle (m_showDashes, (h.m_hasDash & 1) != 0);
    }
    AddButton (&m_inScore, this, { 16, 384, 150, 16 }, false, TRANS ("In entire score"));
    AddButton (&m_includeValues, this, { 16, 406, 150, 16 }, false, TRANS ("Include values"));

    TransferValues (true);
    SetToggle (m_play, ! h.IsMute());
    SetToggle (m_allVoices, h.IsAllVoices());
    SetToggle (m_inTrack, s_bInThisTrack);
    SetToggle (m_inScore, s_bInEntireScore);
    SetToggle (m_includeValues, s_bIncludeValues);
    SetToggle (m_controller, h.m_playType == 1);
    SetToggle (m_velocity, h.m_playType == 0);
    // This has to follow TransferValues, which sets the same combo box from the raw number; a
    // negative number is shown as controller 7 instead.
    SetControllerCombo (&m_ctrlCombo, h.GetCtrlNum() < 0 ? 7 : h.GetCtrlNum());
}

// Copies between hairpin and controls. The two directions are not mirror images: loading covers
// the controller and the seven values, while storing also takes the marks and the play type, which
// CreateControls sets up itself.
void CHairpinDlg::TransferValues (bool toDialog)
{
    CHairpin& h = *m_pHairpin;
    if (toDialog)
    {
        SetControllerCombo (&m_ctrlCombo, h.GetCtrlNum());
        for (int i = 0; i < 7; ++i)
            m_values[i].SetValue (h.m_values[i]);
        return;
    }
    h.SetCtrlNum (GetControllerCombo (&m_ctrlCombo));
    for (int i = 0; i < 7; ++i)
        h.m_values[i] = (int16_t) (int8_t) m_values[i].GetValue();
    for (int j = 0; j < 3; ++j)
        h.m_dynamicType[j] = (int16_t) (m_marks[j].m_index + 1);
    h.m_playType = (int16_t) (m_velocity.getToggleState() ? 0 : 1);
}

// Fills the values between the anchors in equal steps, with integer division. When IsBoth holds,
// 40, 100 and 70 give 40, 60, 80, 100, 90, 80, 70. Otherwise only the ends count and value 3 is
// overwritten too: 40 and 100 give 40, 50, 60, 70, 80, 90, 100.
void CHairpinDlg::Interpolate()
{
    const int a = m_values[0].GetValue(), m = m_values[3].GetValue(), b = m_values[6].GetValue();
    if (m_pHairpin->IsBoth())
    {
        m_values[1].SetValue (a + (m - a) / 3);
        m_values[2].SetValue (a + 2 * (m - a) / 3);
        m_values[4].SetValue (m + (b - m) / 3);
        m_values[5].SetValue (m + 2 * (b - m) / 3);
    }
    else
        for (int k = 2; k <= 6; ++k)
            m_values[k - 1].SetValue (a + (b - a) * (k - 1) / 6);
    m_curve.repaint();
}

void CHairpinDlg::buttonClicked (juce::Button* button)
{
    CHairpin& h = *m_pHairpin;
    if (button == &m_doneBtn)
    {
        TransferValues (false);
        h.SetMute (! m_play.getToggleState());
        h.m_allVoices = (uint8_t) ((h.m_allVoices & ~1) | (m_allVoices.getToggleState() ? 1 : 0));
        // The text controls are added only for a hairpin that uses text, so having a parent shows
        // whether they exist. Without them the dash bit is cleared and the text left alone; the
        // other bits of m_hasDash are kept.
        const bool text = m_text.getParentComponent() != nullptr;
        h.m_hasDash = (uint8_t) ((h.m_hasDash & ~1) | (text && m_showDashes.getToggleState() ? 1 : 0));
        s_bInThisTrack = m_inTrack.getToggleState();
        s_bInEntireScore = m_inScore.getToggleState();
        s_bIncludeValues = m_includeValues.getToggleState();
        if (text)
            h.SetText (m_text.getText (true));
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_fontBtn)
    {
        TFontInfo f = h.m_font; // the record is packed: the chooser works on a copy
        if (ChooseFont (f))
            h.m_font = f;
        return;
    }
    if (button == &m_velocity || button == &m_controller)
    {
        // The two buttons are switched by hand so that exactly one is on; m_playType is taken from
        // them at Done.
        SetToggle (m_velocity, button == &m_velocity);
        SetToggle (m_controller, button == &m_controller);
        return;
    }
    for (int j = 0; j < 3; ++j)
        if (button == &m_marks[j])
        {
            // A negative result leaves the values as they are; otherwise it is an index into the
            // track's dynamics.
            const int kind = m_marks[j].Choose();
            m_marks[j].repaint();
            if (kind < 0)
                return;
            // Without a track the anchor becomes 64. The clamp keeps a track's value inside the 1
            // to 127 range of the fields.
            const int velocity = m_pTrack != nullptr ? m_pTrack->m_dynamics[kind] : 64;
            m_values[3 * j].SetValue (std::clamp (velocity, 1, 127));
            Interpolate();
            return;
        }
}

// A negative channel result is stored as 0, since m_channelNum is written as an unsigned byte and
// -1 would turn into 255.
void CHairpinDlg::comboBoxChanged (juce::ComboBox* box)
{
    // the controller is read at Done
    if (box == &m_channelCombo)
        m_pHairpin->m_channelNum = (uint8_t) std::max (0, GetChannelCombo (&m_channelCombo));
}
