#pragma once
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CImageBtn.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CTempoBtns.h"
#include "dialogs/CRegionFields.h"

class CTempo;
class CTempoTask;

// "Set Tempo": the range, the beat note and its tempo, and how the mark shows (text,
// metronome mark, metric relation, swing). Edits the task's working mark; with a preview
// target the mark on the page shows every change. Message thread only.
class CTempoDlg : public CDialog
{
public:
    CTempoDlg (CTempoTask* task, CTempo* work, int numBars, CTempo* preview);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    // "= 120.50", "= 120(.00)" for a tempo in hundredths; whole: "= 120".
    static juce::String TempoText (int hundredths, bool whole);

    CTempoTask* m_pTask;
    CTempo* m_pWork;
    int m_numBars;
    CTempo* m_pPreview;
    CGroupBox m_regionBox, m_playBox, m_showBox, m_fontBox;
    CRegionFields m_region;
    CLabel m_equals;
    CNumeric m_tempo;
    CTempoBtns m_beat, m_endNote;
    CCheckBox m_showText, m_showMetro, m_paren, m_swing;
    CEditBox m_text, m_valueText;
    CRadioBtn m_type[4]; // types 0, 3, 1, 2 as listed
    CButton m_textFont, m_metroFont;

private:
    void ShowMark();
    void Preview();
};
