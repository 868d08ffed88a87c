#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CTablatureTask;

// "Tablature Settings": the strings and their tuning, the fret position (floating or from a
// fixed fret), the finger span, the capo and whether stems and spanners come along. For a new
// tablature track it also offers the named tunings. Reads and writes the task's fields.
// Message thread.
class CTabDlg : public CDialog
{
public:
    explicit CTabDlg (CTablatureTask* task);
    void CreateControls() override;
    // Shows the strings of tunings row `row` and takes its pitches and string count.
    void LoadTuning (int row);
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    CTablatureTask* m_pTask;
    CLabel m_instrumentLabel;
    CComboBox m_instrument;
    CGroupBox m_tuningBox, m_fretBox;
    CLabel m_stringHeader, m_pitchHeader;
    CLabel m_stringLabels[8];
    CNumeric m_pitches[8];
    CRadioBtn m_floating, m_fixed;
    CNumeric m_fixedFret;
    CLabel m_spanLabel, m_capoLabel;
    CNumeric m_span, m_capo;
    CCheckBox m_showStems, m_spanners;
};
