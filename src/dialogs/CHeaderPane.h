#pragma once
#include "app/TFontInfo.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CGroupBox.h"
#include "controls/CItemEditBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/FontControls.h"
#include "controls/CPane.h"
#include "score/THeaderItem.h"

class CEditHeaderTask;
class CScore;

// The controls of the header and footer dialog: text with its font, justification, first page,
// page-number offset, offset and the even/odd flip. Every change goes into the score at once.
// Message thread only.
class CHeaderPane : public CPane, public juce::TextEditor::Listener
{
public:
    // Builds the controls (size w x h) for a copy of item, header index 0-3.
    void Init (const THeaderItem& item, CEditHeaderTask* task, int index, CScore* score, int w, int h);
    void ShowFont();
    // The copy into the score, repainted.
    void Store();
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* c) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    TFontRow FontRow() { return { m_fontLabel, m_fontBtn, m_sizeLabel, m_size, m_styleLabel, m_style }; }

    THeaderItem m_item {};
    TFontInfo m_font {};
    CItemEditBox m_text;
    CGroupBox m_fontGroup, m_textGroup;
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel, m_startLabel, m_offsetLabel, m_xyLabel, m_hints[4];
    CButton m_fontBtn;
    CNumeric m_size, m_start, m_pageOffset, m_x, m_y;
    CComboBox m_style;
    CRadioBtn m_just[3];
    CCheckBox m_flip;

private:
    CEditHeaderTask* m_task = nullptr;
    CScore* m_score = nullptr;
    int m_index = 0;
};
