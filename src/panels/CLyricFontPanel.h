#pragma once
#include "app/TFontInfo.h"
#include "controls/CButton.h"
#include "controls/CComboBox.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"

// The "Lyric Font" section of the Lyrics page: a preview, the font list button, size and style.
// A change becomes the lyrics page's font and the active score's lyric font at once; "Replace
// in score" gives it to the score's lyrics as one undo step. Message thread only.
class CLyricFontPanel : public CSectionPane
{
public:
    CLyricFontPanel();
    // Takes the font as the edited one: shown, given to the Lyrics page, stored as the active
    // score's lyric font.
    void SetFont (const TFontInfo& font);
    // Shows the font without passing it on.
    void ShowFont (const TFontInfo& font);
    const TFontInfo& GetFont() const { return m_font; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int step) override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    TFontInfo m_font {};
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel;
    CMenuButton m_fontBtn;
    CNumeric m_sizeField;
    CComboBox m_styleBox;
    CButton m_replaceBtn;
};
