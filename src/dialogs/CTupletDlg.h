#pragma once
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"

class CTuplet;

// "Set Tuplet": adding (no tuplet) edits the last-used settings gTupletInfo that "Add Tuplet"
// and the Notes palette's tuplet use; editing shows a tuplet's ratio and writes its style and
// second number back into the tuplet's flags, with "Change all tuplets to this style".
class CTupletDlg : public CDialog
{
public:
    // The row of the five styles: number, slur, broken slur, bracket, broken bracket.
    class CStyleBtns : public CButton
    {
    public:
        void paint (juce::Graphics& g) override;
        // The cell holding a point of the row, or -1 (between cells too).
        int CellAt (juce::Point<int> p) const;
        int32_t m_style = 0;
        juce::Rectangle<int> m_cells[5];
    };

    static constexpr int kNumPresets = 6;

    CTupletDlg();
    // Runs for a tuplet (editing) or gTupletInfo (null); at a screen point as a call-out when
    // one is given, else modally. True on Done.
    bool Run (CTuplet* pTuplet, const juce::Point<int>* pAt);
    void CreateControls() override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;

    // Style index of a tuplet's flags, and the flags with a style index written into them.
    static int StyleOfFlags (uint8_t flags);
    static uint8_t FlagsWithStyle (uint8_t flags, int style);

    CTuplet* m_pTuplet = nullptr;
    CLabel m_timeOfLabel;
    CNumeric m_topNum, m_botNum;
    CCheckBox m_showSecondBox, m_changePlaybackBox, m_changeAllBox;
    CStyleBtns m_styleBtns;
    CGroupBox m_valueBox, m_styleBox;
    CRadioBtn m_ratioBtns[kNumPresets];
};

// Runs "Set Tuplet" (see CTupletDlg::Run); on Done stores "Change all tuplets to this style"
// through pChangeAll when given. True on Done.
bool RunAddTupletDlg (CTuplet* pTuplet, const juce::Point<int>* pAt, bool* pChangeAll);
