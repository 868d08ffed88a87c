#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"

class CTransposeTask;

// "Transpose": diatonic or chromatic, up or down, and the interval. Each type keeps its own
// interval while the dialog is open. Message thread only.
class CTransposeDlg : public CDialog
{
public:
    CTransposeDlg();
    void CreateControls() override;
    // The names of the current type into the combo box, its remembered interval selected.
    void FillIntervals();
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    CTransposeTask* m_pTask = nullptr;
    bool m_bDiatonic = true;
    bool m_bUp = true;
    int m_diatonicInterval = 7;
    int m_chromaticInterval = 7;
    int* m_pInterval = &m_diatonicInterval;

    CRadioBtn m_diatonicBtn, m_chromaticBtn, m_upBtn, m_downBtn;
    CComboBox m_intervals;
    CGroupBox m_typeBox, m_directionBox;
    CLabel m_intervalLabel;

private:
    void ShowToggles();
};
