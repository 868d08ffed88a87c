#pragma once
#include "app/TFontInfo.h"
#include "controls/CButton.h"
#include "controls/CComboBox.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"

// A font chooser section of the tool panel's pages: a preview, the font list button (the wheel
// over it steps through the fonts), size and style. What a chosen font does is the subclass's
// SetFont. Message thread only.
class CFontSection : public CSectionPane
{
public:
    // Takes the font as the edited one.
    virtual void SetFont (const TFontInfo& font) = 0;
    // Shows the font without passing it on.
    void ShowFont (const TFontInfo& font);
    const TFontInfo& GetFont() const { return m_font; }

    void paint (juce::Graphics& g) override;
    // The font button and the size field follow the width; the subclass places its buttons.
    void resized() override;
    void handleCommandMessage (int step) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // The font list under the button, in `host` (the page: a section is too short for it).
    void ChooseFromList();

    TFontInfo m_font {};
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel;
    CMenuButton m_fontBtn;
    CNumeric m_sizeField;
    CComboBox m_styleBox;
    CButton m_replaceBtn;

protected:
    // The shared controls; the font button `fontWidth` wide.
    void AddFontControls (int fontWidth);
    // Inset of the preview's text in its box.
    int m_previewInset = 4;
};
