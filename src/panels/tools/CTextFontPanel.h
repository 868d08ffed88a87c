#pragma once
#include "panels/CFontSection.h"

// The "Text Font" section of the Text page for measure, system, rehearsal and page texts: a
// change is the active score's font of the page's text type at once; "Make default" makes it
// the preference for new scores, "Replace in score" gives it to the score's texts of the type
// as one undo step. Message thread only.
class CTextFontPanel : public CFontSection
{
public:
    CTextFontPanel();
    void SetFont (const TFontInfo& font) override;

    void resized() override;
    void buttonClicked (juce::Button* b) override;

    CButton m_defaultBtn;

private:
    // The text type of the enclosing Text page (0 measure ... 3 page).
    int TextType() const;
};
