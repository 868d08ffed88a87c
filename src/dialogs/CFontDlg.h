#pragma once
#include "app/TFontInfo.h"
#include "controls/CDialog.h"
#include "controls/CListBox.h"

// "Choose Font": the typeface, style and point-size lists side by side over a preview of the
// word "Music" in the chosen font. Row i of the typeface list is font index i of gFontNames,
// row i of the style list style flags i. Message thread.
class CFontDlg : public CDialog
{
public:
    static constexpr int kNumSizes = 20;

    CFontDlg();
    ~CFontDlg() override;

    // Builds the lists for a font record and selects its rows.
    void BuildControls (const TFontInfo& font);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* b) override;

    // Reads the lists into m_result; a size that is not a positive number, or no typeface row,
    // keeps what the record had.
    void ReadChoice();

    CListBox m_fontList;
    CListBox m_styleList;
    CListBox m_sizeList;
    TFontInfo m_result {};
};

// The point sizes the size list offers, in list order.
extern const int gFontSizes[CFontDlg::kNumSizes];

// Runs "Choose Font" on a record: true with the chosen font written into it when the user
// confirms, false with the record unchanged otherwise.
bool ChooseFont (TFontInfo& info);
