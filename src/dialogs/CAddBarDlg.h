#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CInsertMeasureTask;

// The options of "Insert Measure" (how many, before or after the cursor's measure) and of
// "Delete Measure" (from, to, or to the end of the score). Every change goes straight into the
// task's first measure, last measure and count. Message thread only.
class CAddBarDlg : public CDialog
{
public:
    CAddBarDlg (CInsertMeasureTask* task, bool insert);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    // The end-of-score picture: an arrow running into a final barline.
    static juce::Image MakeEndOfScoreImage();

    CInsertMeasureTask* m_pTask;
    bool m_bAfter = false;
    bool m_bInsert;
    int m_maximum = 100;
    CLabel m_label1, m_label2;
    CNumeric m_count, m_from, m_to;
    CRadioBtn m_before, m_afterBtn;
    CImageBtn m_endBtn;

private:
    int NumBars() const;
    int NumberOf (int index) const;
    int IndexOf (int number) const;
};
