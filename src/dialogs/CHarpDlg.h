#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CHarpPed;
class CScoreTask;

constexpr int HARP_PEDAL_FLAT = -1, HARP_PEDAL_NATURAL = 0, HARP_PEDAL_SHARP = 1;

// "Edit Harp Pedal": the display type, the pedals shown by "Change", the pedal positions (a
// click above, on or below the diagram's line) and a controller per pedal. Edits the marking
// in the score live and repaints through the task; the caller restores it on Cancel.
// Message thread.
class CHarpDlg : public CDialog
{
public:
    // The pedal diagram: a click sets the nearest pedal up, centred or down.
    class CHarpPane : public CPane
    {
    public:
        explicit CHarpPane (CHarpDlg& owner) : m_owner (owner) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        // The click at a pane point.
        void ClickAt (juce::Point<int> p);

    private:
        CHarpDlg& m_owner;
    };

    CHarpDlg() : CDialog ({}) {}
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // Lights the item's display type and ticks the pedals of its change mask.
    void UpdateControls();
    // Repaints the score through the task.
    void UpdateScore();

    CHarpPed* m_pHarp = nullptr;
    CScoreTask* m_pTask = nullptr;
    int m_deviceId = 0;
    int m_libraryIndex = 0;
    char m_soundName[64] = {};
    int16_t m_soundId[8] = {};
    int m_pedalX[7] = { 46, 58, 70, 94, 106, 118, 130 };

    CGroupBox m_typeBox, m_pedalBox, m_ctrlBox;
    CRadioBtn m_types[4];
    CCheckBox m_letters[7];
    CHarpPane m_pane { *this };
    CLabel m_hint;
    CLabel m_ctrlLetters[7];
    CComboBox m_ctrlCombos[7];
    CNumeric m_ctrlValues[7];
};

// Runs the dialog on a marking as a call-out at its place; true on Done. The marking has then
// already changed; on false the caller puts it back.
bool RunHarpDlg (CHarpDlg& dlg, CHarpPed* harp, CScoreTask* task);
