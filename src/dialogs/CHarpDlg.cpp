/*
 * Runs a call-out that edits a harp pedal marking in place. RunHarpDlg hands over the marking and
 * the task, and each control then writes straight to the CHarpPed, so Done and Cancel differ only
 * in the result returned. Type, letter and diagram clicks also repaint the score through the task,
 * while controller numbers and values are stored without a repaint. The diagram's paint records
 * the x of each pedal in m_pedalX, and ClickAt reads them to find the pedal under the mouse.
 */
#include "dialogs/CHarpDlg.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "dialogs/TVoiceSound.h"
#include "items/CHarpPed.h"
#include "score/CScore.h"
#include "tasks/CScoreTask.h"

namespace
{
// Indexed by the marking's subtype, the number UpdateControls compares and buttonClicked stores.
const char* const kTypeNames[4] = { "Graphic", "Letter", "Letter-Split", "Change" };
} // namespace

bool RunHarpDlg (CHarpDlg& dlg, CHarpPed* harp, CScoreTask* task)
{
    dlg.m_pHarp = harp;
    dlg.m_pTask = task;
    // CreateControls dereferences m_pHarp, so the marking must be assigned by now.
    dlg.CreateControls();
    const int bar = gActiveScore != nullptr ? gActiveScore->GetCursor().m_bar : 0;
    return dlg.RunPointingAt (TRANS ("Edit Harp Pedal"), gDocManager.GetItemScreenRect (harp, bar)) > 0;
}

void CHarpDlg::CreateControls()
{
    SetDialogSize (430, 410);
    CDialog::CreateControls();
    CHarpPed& h = *m_pHarp;
    AddGroupBox (&m_typeBox, { 8, 10, 200, 140 }, true, TRANS ("Display Type"));
    for (int i = 0; i < 4; ++i)
        AddButton (&m_types[i], this, { 16, 28 + 20 * i, 150, 16 }, false, TRANS (kTypeNames[i]));
    // Pedals 0-2 fill the upper row and 3-6 the lower, the same split as at the diagram's vertical
    // divider. Pedal 3 starts again at x 32 and pedal 6 ends up at 140.
    for (int i = 0; i < 7; ++i)
    {
        const bool left = i < 3;
        AddButton (&m_letters[i], this, { 32 + 36 * (left ? i : i - 3), left ? 108 : 128, 150, 16 }, false,
                   juce::String::charToString ((juce::juce_wchar) CHarpPed::PedalLetter (i)));
        m_letters[i].setSize (34, 16);
    }
    AddGroupBox (&m_pedalBox, { 8, 156, 200, 130 }, true, TRANS ("Pedal Settings"));
    AddChildAt (&m_pane, 18, 181, 180, 90);
    AddLabel (&m_hint, { 212, 196, 180, 38 }, true, TRANS ("Click above, on, or below\ncenter line to set position"), 0);

    AddGroupBox (&m_ctrlBox, { 8, 292, 414, 120 }, true, TRANS ("Controller Settings"));
    for (int i = 0; i < 7; ++i)
    {
        const bool left = i < 3;
        const int x = left ? 16 : 218, y = 322 + 20 * (left ? i : i - 3);
        AddLabel (&m_ctrlLetters[i], { x, y, 20, 19 }, true,
                  juce::String::charToString ((juce::juce_wchar) CHarpPed::PedalLetter (i)), 1);
        AddComboBox (&m_ctrlCombos[i], this, { x + 14, y, 144, 19 }, true);
        // All seven lists come from the one sound in the dialog's own fields, so those must be set
        // before the controls are built.
        TVoiceSound sound;
        sound.deviceId = m_deviceId;
        sound.libraryIndex = m_libraryIndex;
        std::memcpy (sound.name, m_soundName, sizeof sound.name);
        std::memcpy (sound.soundId, m_soundId, sizeof sound.soundId);
        sound.FillControllerList (&m_ctrlCombos[i], TRANS ("None"));
        SetControllerCombo (&m_ctrlCombos[i], h.GetCtrlNum (i));
        AddNumeric (&m_ctrlValues[i], this, { x + 14 + 144 + 4, y, 30, 19 }, true, false);
        m_ctrlValues[i].SetRangeAndValue (h.GetCtrlValue (i), 0, 127);
    }
    // An empty mask becomes pedal 0 alone, so that the rule in buttonClicked holds from the start.
    // This changes the marking before any click.
    if (h.m_change == 0)
        h.m_change = 1;
    UpdateControls();
}

void CHarpDlg::UpdateControls()
{
    for (int i = 0; i < 4; ++i)
        m_types[i].setToggleState (m_pHarp->GetSubType() == i, juce::dontSendNotification);
    for (int i = 0; i < 7; ++i)
        m_letters[i].setToggleState (m_pHarp->Changes (i), juce::dontSendNotification);
}

void CHarpDlg::UpdateScore()
{
    if (m_pTask != nullptr)
        m_pTask->Update();
}

void CHarpDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn || button == &m_cancelBtn)
    {
        EndDialog (button == &m_doneBtn ? 1 : 0);
        return;
    }
    bool known = false;
    for (int i = 0; i < 4; ++i)
        if (button == &m_types[i])
        {
            m_pHarp->SetSubType (i);
            known = true;
        }
    // A letter flips its own bit: with mask 5 (pedals 0 and 2), letter 2 leaves 1, and a click on
    // letter 0 is then refused.
    for (int i = 0; i < 7; ++i)
        if (button == &m_letters[i])
        {
            // the last shown pedal stays: the mask is never empty
            if (m_pHarp->m_change != (1 << i))
                m_pHarp->m_change = (uint8_t) (m_pHarp->m_change ^ (1 << i));
            known = true;
        }
    if (! known)
        return;
    // The clicked box has already changed its own tick, so a refused click needs this to tick it
    // again.
    UpdateControls();
    UpdateScore();
}

void CHarpDlg::comboBoxChanged (juce::ComboBox* box)
{
    for (int i = 0; i < 7; ++i)
        if (box == &m_ctrlCombos[i])
            m_pHarp->SetCtrlNum (i, GetControllerCombo (&m_ctrlCombos[i]));
}

void CHarpDlg::labelTextChanged (juce::Label* label)
{
    for (int i = 0; i < 7; ++i)
        if (label == &m_ctrlValues[i])
            m_pHarp->SetCtrlValue (i, m_ctrlValues[i].GetValue());
}

void CHarpDlg::CHarpPane::mouseDown (const juce::MouseEvent& e) { ClickAt (e.getPosition()); }

void CHarpDlg::CHarpPane::ClickAt (juce::Point<int> p)
{
    const int mid = getHeight() / 2;
    int pedal = 6;
    // Takes the first pedal whose x plus 6 reaches the click, or pedal 6 when none does. With
    // pedals at 70 and 94, x 76 still gives pedal 2 and x 77 gives pedal 3.
    for (int i = 0; i < 6; ++i)
        if (m_owner.m_pedalX[i] + 6 >= p.x)
        {
            pedal = i;
            break;
        }
    // In a pane 90 high the middle is 45: y up to 38 is flat, 39 to 50 natural, 51 and below
    // sharp.
    const int value = p.y < mid - 6 ? HARP_PEDAL_FLAT : p.y >= mid + 6 ? HARP_PEDAL_SHARP : HARP_PEDAL_NATURAL;
    m_owner.m_pHarp->m_data[pedal] = (int8_t) value;
    repaint();
    m_owner.UpdateScore();
}

void CHarpDlg::CHarpPane::paint (juce::Graphics& g)
{
    const int mid = getHeight() / 2;
    g.fillAll (juce::Colour (0xffeeeeee));
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), 2, juce::Colours::grey, juce::Colours::white, true,
                                     true);
    g.setColour (juce::Colours::black);
    g.fillRect (40, mid, 100, 1);
    g.fillRect (85, mid - 18, 1, 36);
    for (int i = 0; i < 7; ++i)
    {
        // The extra 12 pixels from pedal 3 on leave room for the divider at x 85: pedal 2 lies at
        // 70, pedal 3 at 94.
        const int x = 46 + 12 * i + (i >= 3 ? 12 : 0);
        m_owner.m_pedalX[i] = x;
        const int v = m_owner.m_pHarp != nullptr ? m_owner.m_pHarp->m_data[i] : 0;
        g.fillRect (x, v == HARP_PEDAL_FLAT ? mid - 18 : v == HARP_PEDAL_NATURAL ? mid - 6 : mid + 6, 4, 12);
    }
}
