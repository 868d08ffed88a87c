#pragma once
#include <cstdint>
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "libraries/TExpressionDef.h"

// The expression definition dialog: edits a copy of a definition (text and font, line, parts
// of a multi-part staff, playback as a tempo change or MIDI sent and notes altered). Done
// clears the factory mark and writes the copy back (an empty text counts as Cancel); Return
// and Enter do the same; a result of 2 (the library's delete) is the caller's. The track
// context (device, library, channel, sound id) fills the MIDI lists. Message thread.
class CEditExprDlg : public CDialog
{
public:
    static constexpr int kDelete = 2;

    // The text in the definition's font, as the user edits it.
    class CExprTextPane : public CPane
    {
    public:
        void paint (juce::Graphics& g) override;
        TExpressionDef m_def;
    };

    // Copies the caller's record and builds every control; the caller only runs the dialog.
    CEditExprDlg (int deviceId, int libraryIndex, int channel, const int16_t soundId[8], TExpressionDef* def, bool showTempo);
    void CreateControls() override;
    int RunDialog() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // The controls that show derived state, and the preview, from the working copy.
    void UpdateControls();

    TExpressionDef m_work;  // the working copy
    TExpressionDef* m_pDef; // the caller's, written on acceptance
    int m_deviceId, m_libraryIndex, m_channel;
    int16_t m_soundId[8] {};
    bool m_bShowTempo;

    CExprTextPane m_preview;
    CGroupBox m_appearance, m_partsBox, m_playbackBox, m_midiBox;
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel, m_textLabel, m_lineLabel, m_capLabel;
    CButton m_fontBtn;
    CNumeric m_size;
    CComboBox m_style, m_lineType, m_endCap;
    CEditBox m_text;
    CCheckBox m_extract, m_opaque, m_printText;
    CRadioBtn m_parts[7];
    CRadioBtn m_none, m_tempo, m_send;
    CNumeric m_tempo1, m_tempo2, m_numBars;
    CLabel m_toLabel, m_forLabel, m_barsLabel, m_alterLabel, m_percentLabel;
    CCheckBox m_durCheck, m_velCheck, m_allVoices;
    CNumeric m_durValue, m_velValue;
    CRadioBtn m_velKinds[3]; // add, set, scale
    CLabel m_midiLabels[7];  // channel, bank, program, pitch, key switch, velocity, controller
    CLabel m_valueLabel;
    CComboBox m_channelBox, m_bankBox, m_programBox, m_pitchBox, m_keySwitchBox, m_controllerBox;
    CNumeric m_ksVelocity, m_ctrlValue;
    CCheckBox m_latch;

private:
    void FillPrograms();
};
