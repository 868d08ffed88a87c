#pragma once
#include "app/TFontInfo.h"
#include "controls/CComboBox.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"

// The change-fonts dialog's editor of one font record: a preview of the face, the font list
// button, size (6-72) and style. Edits go straight into the record it points at.
class CFontPanel : public CPane
{
public:
    CFontPanel();
    // Points the panel at a record; an index outside the font names becomes the default font.
    void SetFont (TFontInfo* font);
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    TFontInfo* m_pFont = nullptr;
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel;
    CMenuButton m_fontBtn;
    CNumeric m_sizeNum;
    CComboBox m_styleCombo;
};
