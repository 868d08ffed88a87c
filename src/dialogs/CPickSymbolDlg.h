#pragma once
#include "app/TFontInfo.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "dialogs/CCSymbolPane.h"

// "Choose Symbol": a font (size and, for the symbol tool, style) and one of its characters
// from a scrolling grid of every character the font draws. Message thread.
class CPickSymbolDlg : public CDialog
{
public:
    CPickSymbolDlg();
    // Builds the controls for the font and character (0: none); bWithStyle adds the style
    // list and leaves "Remove" off the space character.
    void Setup (const TFontInfo& font, int character, bool bWithStyle);
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The pane's font from m_fontInfo, its characters collected again, its height and a repaint.
    void RebuildGrid();
    // Scrolls the character's row to the top (the top when the font does not draw it).
    void ScrollToChar (int character);

    juce::Viewport m_viewport;
    CCSymbolPane m_pane;
    TFontInfo m_fontInfo {};
    int32_t m_cellWidth = 70, m_cellHeight = 90, m_visibleRows = 4, m_columns = 10;
    CMenuButton m_fontBtn;
    CComboBox m_styleCombo;
    CNumeric m_sizeNum;
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel;
    bool m_bWithStyle = false;
};

// Runs the chooser on *pFont and *pChar; true on OK, both then holding the choice.
bool RunPickSymbolDlg (TFontInfo* pFont, int* pChar, bool bWithStyle);
