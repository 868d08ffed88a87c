#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "tasks/CMultiBarPane.h"

struct TMultiBarParams;

// "Create Multi-Measure Rest": how many measures to combine, how much of the measure the
// rest fills, its style, end caps and numbering, with a live preview. Edits the params record
// in place. Message thread.
class CMultiBarDlg : public CDialog
{
public:
    CMultiBarDlg() : CDialog ({}) {}
    // Builds the dialog (520 x 260) from the record.
    void Setup (TMultiBarParams* params);
    // The check boxes and radio buttons from the rest's flags.
    void RefreshButtons();
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    CGroupBox m_numberBox, m_styleBox, m_capBox;
    CCheckBox m_showNumber, m_showRange, m_below;
    CRadioBtn m_normal, m_jazz, m_thin, m_thick, m_none;
    CNumeric m_count, m_fill;
    CLabel m_combineLabel, m_barsLabel, m_fillLabel, m_pctLabel;
    CMultiBarPane m_preview;
    TMultiBarParams* m_pParams = nullptr;
};
