#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

struct TBarreSettings;

// "Edit Barre": prefix style, line type, brackets, strings barred and fret of a barre. Every
// click is written to the settings at once (Cancel keeps them too). A locked dialog (barre
// kinds above 0) leaves only the line and the brackets. Message thread.
class CBarreDlg : public CDialog
{
public:
    CBarreDlg (TBarreSettings* settings, bool locked);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    TBarreSettings* m_pSettings;
    bool m_bLocked;
    CGroupBox m_typeBox, m_showBox, m_stringsBox;
    CRadioBtn m_style[3], m_line[3], m_amount[6];
    CCheckBox m_brackets;
    CLabel m_fretLabel;
    CNumeric m_fret;

private:
    void Refresh();
};
