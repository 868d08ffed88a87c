#pragma once
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "dialogs/CFontButton.h"
#include "dialogs/CFontPanel.h"
#include "score/TScoreFontSet.h"

// "Choose Score Fonts": the fonts of the main score's three font sets (one per music-font
// style), 24 kinds of text, edited on a copy until Done.
class CChangeFontsDlg : public CDialog
{
public:
    static constexpr int kNumElements = 24;

    CChangeFontsDlg() : CDialog (TRANS ("Choose Score Fonts")) {}
    void Setup (int fontType);
    void buttonClicked (juce::Button* button) override;
    void ShowElement();
    // The font-set record element e edits.
    static int RecordOf (int element);

    int32_t m_fontSet = 0;
    int32_t m_element = 0;
    CCheckBox m_replaceBox;
    CFontButton m_musicFontBtns[3];
    CGroupBox m_groups[3];
    CFontButton m_elementBtns[kNumElements];
    CFontPanel m_fontPanel;
    TScoreFontSet m_fontSets[3];
};

extern bool gReplaceExistingText;

// Runs the dialog on the main score; on Done one "Change Fonts" step stores the three sets
// (and, with "Replace existing text", gives the score's texts the new fonts).
bool RunChangeFontsDlg (int fontType);
