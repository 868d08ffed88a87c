#pragma once
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CScore;

// The "Explode Track" options: how many staves and their clefs, one note per staff, the walk
// direction, where extra heads go and which tracks receive the music. Edits gExplodeOptions
// as the user clicks; Done also reads the clef digits. Message thread.
class CExplodeDlg : public CDialog
{
public:
    explicit CExplodeDlg (CScore* score);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The clef field's digits 0-4 as clef codes, in order (at most eight).
    static void ReadClefs (const juce::String& text, int clefs[8]);
    // The clef list as the field shows it.
    static juce::String ClefText (const int clefs[8]);

    CScore* m_pScore;
    CGroupBox m_optionsBox, m_placeBox;
    CLabel m_splitLabel, m_clefsLabel, m_directionLabel, m_extraLabel;
    CNumeric m_numStaves;
    CEditBox m_clefField;
    CCheckBox m_oneNote;
    CRadioBtn m_direction[2]; // top to bottom, bottom to top
    CRadioBtn m_extra[3];     // top staff, bottom staff, discard
    CRadioBtn m_placement[3]; // above, below, existing
    CComboBox m_tracks;
};
