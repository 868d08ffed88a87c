#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"

// The palette key-stroke dialog: waits for one key stroke, which picks a symbol of the
// dynamics and expressions palette (group 0) or of the articulations and ornaments palette
// (group 1); "Edit Keys" turns it into a grid of the group's symbols with their keys, where a
// clicked cell takes the next key typed. Message thread.
class CGetMetaKeyDlg : public CDialog
{
public:
    explicit CGetMetaKeyDlg (int command);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* b) override;

    // Cells of the shown page, their rows and height.
    int GetCellCount() const;
    void GetRows (int n, int& rows, int& cellHeight) const;
    void ShowPage (int page);

    int32_t m_group;
    int32_t m_page;
    int32_t m_selected = -1;
    bool m_editing = false;
    CButton m_editKeysButton, m_defaultButton, m_altLayoutButton;
    CRadioBtn m_pageButtons[2];
    juce::KeyPress m_key;
    CLabel m_promptLabel, m_cellHelpLabel, m_clearHelpLabel;
    juce::Array<juce::Rectangle<int>> m_cells;
    juce::Array<juce::KeyPress>* m_table;
};

// Runs the dialog of palette command 13824 (dynamics and expressions) or 13825 (articulations
// and ornaments) and brings in the symbol the typed key stands for, at the selection's first
// note or the cursor; the cursor is then put back.
void RunMetaKeysDlg (int command);
