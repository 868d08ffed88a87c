/*
 * Edits m_work, a copy of an expression definition, and writes it back to the caller only when the
 * dialog ends with 1. The constructor copies the record and builds the controls from it. After
 * that each callback stores its control's value in m_work, in many cases moving the playback type
 * along, and finishes with UpdateControls, which sets the dependent controls and the preview from
 * the copy. The program list depends on bank and channel, so FillPrograms rebuilds it whenever
 * either is chosen.
 */
#include "dialogs/CEditExprDlg.h"
#include <algorithm>
#include <cstring>
#include "audio/CDevices.h"
#include "controls/ComboFillers.h"
#include "dialogs/CFontListBox.h"

namespace
{
// The index is the value stored in unisonType, so the order must not change: "solo" is 2.
const char* const kPartNames[7] = { "None", "unison or tutti", "solo", "a1", "a2", "a3", "a4" };

// Takes a zero-based selection but numbers the items from 1, because a JUCE combo box uses id 0
// for "nothing selected". Selection 2 in the style list becomes id 3, "Italic".
void FillNames (CComboBox& box, std::initializer_list<const char*> names, int selected)
{
    box.clear (juce::dontSendNotification);
    int id = 1;
    for (const char* n : names)
        box.addItem (TRANS (n), id++);
    box.setSelectedId (selected + 1, juce::dontSendNotification);
}
} // namespace

void CEditExprDlg::CExprTextPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffeeeeeeu));
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), 2, juce::Colours::black, juce::Colours::white, true, true);
    g.setColour (juce::Colours::darkgrey);
    g.setFont (MakeFont (gFontNames, m_def.font));
    // Kept to one line: a long text is squeezed to as little as 70% of its width before it is cut
    // short.
    g.drawFittedText (m_def.GetName(), 2, 0, getWidth() - 4, getHeight(), juce::Justification::centred, 1, 0.7f);
}

// With a null def the dialog starts from a default definition and has no record to write back to;
// with a null soundId the id stays all zero. CreateControls runs inside the constructor, so an
// override in a derived class would not be called from here.
CEditExprDlg::CEditExprDlg (int deviceId, int libraryIndex, int channel, const int16_t soundId[8], TExpressionDef* def, bool showTempo)
    : CDialog ({}), m_work (def != nullptr ? *def : TExpressionDef()), m_pDef (def), m_deviceId (deviceId),
      m_libraryIndex (libraryIndex), m_channel (channel), m_bShowTempo (showTempo)
{
    if (soundId != nullptr)
        std::copy (soundId, soundId + 8, m_soundId);
    CreateControls();
}

void CEditExprDlg::CreateControls()
{
    TExpressionDef& d = m_work;
    TExprPlayback& p = d.playback;
    SetDialogSize (630, 524);
    CDialog::CreateControls();
    // The placeholder goes into the working copy only, so a new definition can be accepted without
    // typing a name.
    if (d.GetName().isEmpty())
        d.SetName (TRANS ("New Expression"));
    AddChildInRect (&m_preview, { 190, 10, 280, 50 });

    // appearance
    AddGroupBox (&m_appearance, { 8, 86, 290, 186 }, true, TRANS ("Appearance"));
    AddLabel (&m_fontLabel, { 16, 108, 44, 20 }, true, TRANS ("Font") + ":", 1);
    AddButton (&m_fontBtn, this, { 62, 108, 140, 20 }, false, GetFontName (gFontNames, d.font.index));
    AddLabel (&m_sizeLabel, { 206, 108, 40, 20 }, true, TRANS ("Size") + ":", 1);
    AddNumeric (&m_size, this, { 248, 108, 40, 20 }, true, false);
    m_size.SetRangeAndValue (d.font.size, 6, 72);
    AddLabel (&m_styleLabel, { 16, 134, 44, 20 }, true, TRANS ("Style") + ":", 1);
    AddComboBox (&m_style, this, { 62, 134, 140, 20 }, true);
    // The two low bits select the style: 1 is bold, 2 italic and 3 both. The mask keeps any higher
    // bit from selecting beyond the four entries.
    FillNames (m_style, { "Regular", "Bold", "Italic", "Bold Italic" }, d.font.style & 3);
    AddLabel (&m_textLabel, { 16, 160, 44, 20 }, true, TRANS ("Text") + ":", 1);
    AddEditBox (&m_text, this, { 62, 160, 226, 20 }, true);
    m_text.setText (d.GetName(), juce::dontSendNotification);
    AddButton (&m_extract, this, { 16, 190, 220, 18 }, false, TRANS ("Extract on all tracks"));
    AddButton (&m_opaque, this, { 16, 216, 90, 18 }, false, TRANS ("Opaque"));
    AddLabel (&m_lineLabel, { 104, 214, 80, 20 }, true, TRANS ("Line Type") + ":", 2);
    AddComboBox (&m_lineType, this, { 188, 214, 100, 20 }, true);
    FillNames (m_lineType, { "None", "Solid", "Dashed", "Dotted" }, d.lineType);
    AddButton (&m_printText, this, { 16, 242, 90, 18 }, false, TRANS ("Print Text"));
    // Set here once; unlike Extract and Opaque, this box is not refreshed by UpdateControls.
    m_printText.setToggleState ((d.printText & 1) != 0, juce::dontSendNotification);
    AddLabel (&m_capLabel, { 104, 240, 80, 20 }, true, TRANS ("End Cap") + ":", 2);
    AddComboBox (&m_endCap, this, { 188, 240, 100, 20 }, true);
    FillNames (m_endCap, { "None", "Up", "Down", "Up and Down" }, d.endCap);

    // parts of a multi-part staff
    AddGroupBox (&m_partsBox, { 308, 86, 314, 186 }, true, TRANS ("Multiple Parts Usage"));
    for (int i = 0; i < 7; ++i)
    {
        AddButton (&m_parts[i], this, { 320, 106 + 18 * i, 200, 18 }, false, TRANS (kPartNames[i]));
        m_parts[i].setToggleState (i == d.unisonType, juce::dontSendNotification);
    }

    // playback
    AddGroupBox (&m_playbackBox, { 8, 282, 290, 242 }, true, TRANS ("Playback"));
    AddButton (&m_none, this, { 16, 302, 80, 18 }, false, TRANS ("None"));
    AddButton (&m_tempo, this, { 16, 326, 70, 18 }, false, TRANS ("Tempo"));
    AddNumeric (&m_tempo1, this, { 90, 324, 60, 20 }, true, true);
    // The limit applies to the number handed to the field, not to the record: a stored 0 is shown
    // as 1000.
    m_tempo1.SetRangeAndValue (std::clamp<int> (d.tempos[0], 1000, 30000), 1000, 30000);
    // Without the second tempo and the bar count on screen, labelTextChanged never touches them
    // and their stored values pass through unchanged.
    if (m_bShowTempo)
    {
        AddLabel (&m_toLabel, { 152, 324, 30, 20 }, true, TRANS ("to"), 0);
        AddNumeric (&m_tempo2, this, { 184, 324, 60, 20 }, true, true);
        m_tempo2.SetRangeAndValue (std::clamp<int> (d.tempos[1], 1000, 30000), 1000, 30000);
        AddLabel (&m_forLabel, { 56, 348, 30, 20 }, true, TRANS ("for"), 0);
        AddNumeric (&m_numBars, this, { 90, 348, 40, 20 }, true, false);
        m_numBars.SetRangeAndValue (std::clamp<int> (d.numBars, 1, 100), 1, 100);
        AddLabel (&m_barsLabel, { 134, 348, 50, 20 }, true, TRANS ("bars"), 1);
    }
    AddLabel (&m_alterLabel, { 16, 374, 150, 18 }, true, TRANS ("Alter Notes"), 1);
    AddButton (&m_durCheck, this, { 16, 398, 100, 18 }, false, TRANS ("Duration to"));
    AddNumeric (&m_durValue, this, { 120, 396, 40, 20 }, true, false);
    // The byte could hold up to 255, but the field is a percentage that ends at 100.
    m_durValue.SetRangeAndValue (std::min<int> (p.durValue, 100), 0, 100);
    AddLabel (&m_percentLabel, { 164, 396, 130, 20 }, true, TRANS ("% of note value"), 1);
    AddButton (&m_velCheck, this, { 16, 422, 100, 18 }, false, TRANS ("Velocity with"));
    AddNumeric (&m_velValue, this, { 120, 420, 40, 20 }, true, false);
    // Signed, so that "Add to velocity" can lower a velocity as well as raise it.
    m_velValue.SetRangeAndValue (p.velValue, -127, 127);
    const char* velKinds[3] = { "Add to velocity", "Set velocity", "Scale velocity by" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_velKinds[i], this, { 36, 444 + 20 * i, 200, 18 }, false, TRANS (velKinds[i]));
    AddButton (&m_allVoices, this, { 16, 504, 150, 18 }, false, TRANS ("On All Voices"));
    m_allVoices.setToggleState (d.playAllVoices != 0, juce::dontSendNotification);

    // MIDI sent
    AddGroupBox (&m_midiBox, { 308, 282, 314, 242 }, true, TRANS ("Send MIDI"));
    AddButton (&m_send, this, { 320, 302, 80, 18 }, false, TRANS ("Send"));
    const char* midiNames[7] = { "Use Channel", "Bank Change", "Prg Change", "Pitch Change", "Key Switch", "Velocity", "Controller" };
    // Just the first five MIDI rows get their combo box in the loop. Row 5 falls at y 326 + 24 * 5
    // = 446 and row 6 at 470, where the velocity field, Latch and the controller box are placed by
    // hand; changing the spacing means moving those too.
    CComboBox* combos[5] = { &m_channelBox, &m_bankBox, &m_programBox, &m_pitchBox, &m_keySwitchBox };
    for (int i = 0; i < 7; ++i)
    {
        const int y = 326 + 24 * i;
        AddLabel (&m_midiLabels[i], { 316, y, 100, 20 }, true, TRANS (midiNames[i]) + ":", 2);
        if (i < 5)
            AddComboBox (combos[i], this, { 420, y, 190, 20 }, true);
    }
    AddNumeric (&m_ksVelocity, this, { 420, 446, 40, 20 }, true, false);
    m_ksVelocity.SetRangeAndValue (std::min<int> (p.ksVelocity, 127), 0, 127);
    AddButton (&m_latch, this, { 470, 447, 80, 18 }, false, TRANS ("Latch"));
    m_latch.setToggleState (p.latch != 0, juce::dontSendNotification);
    AddComboBox (&m_controllerBox, this, { 420, 470, 190, 20 }, true);
    AddLabel (&m_valueLabel, { 316, 494, 100, 20 }, true, TRANS ("Value") + ":", 2);
    AddNumeric (&m_ctrlValue, this, { 420, 494, 40, 20 }, true, false);
    m_ctrlValue.SetRangeAndValue (std::min<int> (p.ctrlValue, 127), 0, 127);

    // The list fillers take the sound id as bytes, so the eight 16-bit words are viewed as 16
    // bytes without copying.
    const auto* key = reinterpret_cast<const uint8_t*> (m_soundId);
    // Each list is filled before its stored value is selected, since an entry has to exist to be
    // selected.
    FillChannelCombo (&m_channelBox);
    SetChannelCombo (&m_channelBox, p.channelNum);
    FillBankCombo (&m_bankBox, m_deviceId, m_libraryIndex);
    SetBankCombo (&m_bankBox, p.bank);
    FillPrograms();
    FillTransposeCombo (&m_pitchBox, true);
    SetTransposeCombo (&m_pitchBox, p.pitchOffset);
    FillNoteCombo (&m_keySwitchBox, m_deviceId, m_libraryIndex, "", key, true, false);
    SetNoteCombo (&m_keySwitchBox, p.ksPitch);
    FillControllerCombo (&m_controllerBox, m_deviceId, m_libraryIndex, "", key, TRANS ("None"), true);
    SetControllerCombo (&m_controllerBox, p.ctrlNum);
    // Lights the playback type, velocity kind, Extract and Opaque, which were added above without
    // a state.
    UpdateControls();
}

// Rebuilds the program list for the bank in the working copy, not for what the bank box shows, so
// a caller must store a new bank or channel first.
void CEditExprDlg::FillPrograms()
{
    const TExprPlayback& p = m_work.playback;
    // the bank-select word of the chosen bank entry
    const int bankWord = p.bank > 0 ? gDevices.GetBankPatch (m_deviceId, m_libraryIndex, p.bank - 1) : -256;
    FillProgramCombo (&m_programBox, m_deviceId, m_libraryIndex, m_channel, bankWord, "",
                      reinterpret_cast<const uint8_t*> (m_soundId), false);
    // A refill leaves the stored program number alone and selects it again in the new list.
    SetProgramCombo (&m_programBox, p.prgChg);
}

// Derives the state of dependent controls from m_work, so a handler only has to change the copy.
// The buttons are set without notification; otherwise each would call back into buttonClicked.
void CEditExprDlg::UpdateControls()
{
    const TExpressionDef& d = m_work;
    const TExprPlayback& p = d.playback;
    m_extract.setToggleState ((d.extract & 1) != 0, juce::dontSendNotification);
    m_opaque.setToggleState ((d.opaque & 1) != 0, juce::dontSendNotification);
    m_none.setToggleState (d.type == 0, juce::dontSendNotification);
    m_tempo.setToggleState (d.type == 1, juce::dontSendNotification);
    m_send.setToggleState (d.type == 2, juce::dontSendNotification);
    m_velCheck.setToggleState (p.velType != 0, juce::dontSendNotification);
    // Type 2 lights the second button, "Set velocity". Type 0 means velocity is not altered, yet
    // "Add to velocity" is lit, which is also the kind that ticking the check box starts with.
    for (int i = 0; i < 3; ++i)
        m_velKinds[i].setToggleState (p.velType == i + 1 || (i == 0 && p.velType == 0), juce::dontSendNotification);
    m_durCheck.setToggleState (p.durType != 0, juce::dontSendNotification);
    m_velValue.SetValue (p.velValue);
    m_durValue.SetValue (p.durValue);
    // The preview paints its own copy of the definition, so it has to be handed over again after
    // every edit.
    m_preview.m_def = d;
    m_preview.repaint();
}

// Applies the name rule a second time after the loop ends, so it holds however result 1 came
// about. Other results, such as kDelete, pass through and leave the caller's record untouched.
int CEditExprDlg::RunDialog()
{
    const int result = CDialog::RunDialog();
    // the name is the library entry's key: a definition without one is never accepted
    if (result == 1 && m_work.GetName().isEmpty())
        return 0;
    if (result == 1 && m_pDef != nullptr)
        *m_pDef = m_work;
    return result;
}

// Returns true for every key, so none that arrives here travels on to a parent component. Return
// with a modifier such as Shift does not finish the dialog. Calling the handler directly works
// even while the Done button is disabled; an empty name then ends the dialog with 0.
bool CEditExprDlg::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // Return is Done: a bare copy would keep the factory mark and let an empty name through
    if ((code == juce::KeyPress::returnKey || code == 0x50003) && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
        buttonClicked (&m_doneBtn);
    return true;
}

// Stores the click in the working copy. Extract, Opaque and Print Text flip bit 0 of their field
// and keep its other bits, while Latch and On All Voices copy the state of the box.
void CEditExprDlg::buttonClicked (juce::Button* button)
{
    TExpressionDef& d = m_work;
    TExprPlayback& p = d.playback;
    if (button == &m_doneBtn)
    {
        d.bDefault = 0;
        EndDialog (d.GetName().isNotEmpty() ? 1 : 0);
        return;
    }
    if (button == &m_cancelBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_fontBtn)
    {
        const int chosen = CFontListBox::Run (m_fontBtn, d.font.index, 210);
        // A negative result means no font was chosen, and the current one stays.
        if (chosen >= 0)
        {
            d.font.index = (int16_t) chosen;
            m_fontBtn.setButtonText (GetFontName (gFontNames, chosen));
        }
    }
    else if (button == &m_extract)
        d.extract ^= 1;
    else if (button == &m_opaque)
        d.opaque ^= 1;
    else if (button == &m_printText)
        d.printText ^= 1;
    else if (button == &m_none || button == &m_tempo || button == &m_send)
        d.type = (uint8_t) (button == &m_none ? 0 : (button == &m_tempo ? 1 : 2));
    else if (button == &m_latch)
        p.latch = m_latch.getToggleState() ? 1 : 0;
    else if (button == &m_allVoices)
        d.playAllVoices = m_allVoices.getToggleState() ? 1 : 0;
    else if (button == &m_durCheck)
    {
        // Switching an alteration on also selects Send, type 2. Switching it off leaves the type
        // as it is, since other MIDI data may still be sent.
        if (p.durType != 0)
            p.durType = 0;
        else
        {
            p.durType = 1;
            d.type = 2;
        }
    }
    else if (button == &m_velCheck)
    {
        if (p.velType != 0)
            p.velType = 0;
        else
        {
            // Ticking the box starts with kind 1, "Add to velocity"; an earlier kind is not
            // remembered once the box has been cleared.
            p.velType = 1;
            d.type = 2;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (button == &m_velKinds[i])
        {
            // Stored one higher than the index because 0 means off, so "Scale velocity by" is 3.
            // Picking a kind therefore ticks "Velocity with" as well.
            p.velType = (uint8_t) (i + 1);
            d.type = 2;
        }
    for (int i = 0; i < 7; ++i)
        if (button == &m_parts[i])
            d.unisonType = (uint8_t) i;
    // the parts group always shows the record's value
    for (int i = 0; i < 7; ++i)
        m_parts[i].setToggleState (i == d.unisonType, juce::dontSendNotification);
    UpdateControls();
}

void CEditExprDlg::labelTextChanged (juce::Label* label)
{
    TExpressionDef& d = m_work;
    TExprPlayback& p = d.playback;
    if (label == &m_text)
    {
        d.SetName (m_text.getText());
        // Follows the text as it is edited, so Done is available only while there is a name.
        m_doneBtn.setEnabled (d.GetName().isNotEmpty());
    }
    else if (label == &m_size)
        d.font.size = (int16_t) m_size.GetValue();
    else if (label == &m_tempo1 || label == &m_tempo2 || label == &m_numBars)
    {
        // The field ranges set in CreateControls keep these casts from overflowing: the highest
        // tempo, 30000, is below the 32767 an int16_t can hold.
        if (label == &m_tempo1)
            d.tempos[0] = (int16_t) m_tempo1.GetValue();
        else if (label == &m_tempo2)
            d.tempos[1] = (int16_t) m_tempo2.GetValue();
        else
            d.numBars = (int16_t) m_numBars.GetValue();
        // Editing a tempo or the bar count selects Tempo, even if Send was active. The MIDI and
        // alteration values below leave the type alone.
        d.type = 1;
    }
    else if (label == &m_ctrlValue)
        p.ctrlValue = (uint8_t) m_ctrlValue.GetValue();
    else if (label == &m_ksVelocity)
        p.ksVelocity = (uint8_t) m_ksVelocity.GetValue();
    else if (label == &m_velValue)
        p.velValue = (int8_t) m_velValue.GetValue();
    else if (label == &m_durValue)
        p.durValue = (uint8_t) m_durValue.GetValue();
    UpdateControls();
}

void CEditExprDlg::comboBoxChanged (juce::ComboBox* box)
{
    TExpressionDef& d = m_work;
    TExprPlayback& p = d.playback;
    auto* combo = static_cast<CComboBox*> (box);
    // An index of -1, nothing selected, is stored as 0, the first entry. The index matches the
    // stored value because FillNames adds the names in value order.
    if (box == &m_style)
        d.font.style = (uint8_t) std::max (0, box->getSelectedItemIndex());
    else if (box == &m_lineType)
        d.lineType = (uint8_t) std::max (0, box->getSelectedItemIndex());
    else if (box == &m_endCap)
        d.endCap = (uint8_t) std::max (0, box->getSelectedItemIndex());
    else
    {
        // Any box not handled above belongs to the MIDI group, so using it selects Send.
        d.type = 2;
        if (box == &m_bankBox)
        {
            // Stored before the refill, because FillPrograms reads the bank from the record.
            p.bank = (uint8_t) std::max (0, GetBankCombo (combo));
            FillPrograms();
        }
        else if (box == &m_programBox)
            p.prgChg = (uint8_t) std::max (0, GetProgramCombo (combo));
        else if (box == &m_keySwitchBox)
            p.ksPitch = (uint8_t) std::max (0, GetNoteCombo (combo));
        else if (box == &m_controllerBox)
            p.ctrlNum = (uint8_t) std::max (0, GetControllerCombo (combo));
        else if (box == &m_channelBox)
        {
            p.channelNum = (uint8_t) std::max (0, GetChannelCombo (combo));
            // The stored channel counts from 1 and m_channel from 0: choosing 10 gives 9. With 0
            // stored, m_channel keeps its last value, so the program list still has a channel to
            // be built for.
            if (p.channelNum > 0)
                m_channel = p.channelNum - 1;
            FillPrograms();
        }
        else if (box == &m_pitchBox)
            p.pitchOffset = (int8_t) GetTransposeCombo (combo);
    }
    UpdateControls();
}
