#pragma once
#include "app/TFontInfo.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CItemEditBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/FontControls.h"
#include "score/TTitleItem.h"

class CEditTitleItemTask;
class CScore;

// The dialog of one title-page text: four lines, each with its font, the offset and whether it
// shows on every page; Copyright adds buttons that insert a line break mark "^" and the
// copyright sign. Every change goes into the score at once. Message thread only.
class CTitleItemDlg : public CDialog, public juce::TextEditor::Listener
{
public:
    CTitleItemDlg();

    // Builds the controls for a copy of item, title kind 0-3.
    void Init (const TTitleItem& item, CEditTitleItemTask* task, int kind, CScore* score);
    // The current line's font in the font controls.
    void ShowFont();
    // The four fields into the lines (at most 127 bytes each), then stored.
    void StoreLines();
    // The copy into the score, repainted.
    void Store();
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* c) override;
    void textEditorTextChanged (juce::TextEditor&) override { StoreLines(); }
    TFontRow FontRow() { return { m_fontLabel, m_fontBtn, m_sizeLabel, m_size, m_styleLabel, m_style }; }

    TTitleItem m_item {};
    int m_line = 0; // the line field that had the focus last
    TFontInfo m_font {};
    CItemEditBox m_lines[TTitleItem::kNumLines];
    CGroupBox m_fontGroup, m_textGroup;
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel, m_offsetLabel;
    CButton m_fontBtn, m_breakBtn, m_copyrightBtn;
    CNumeric m_size, m_x, m_y;
    CComboBox m_style;
    CCheckBox m_allPages;

private:
    CEditTitleItemTask* m_task = nullptr;
    CScore* m_score = nullptr;
    int m_kind = 0;
};
