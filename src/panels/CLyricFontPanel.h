#pragma once
#include "panels/CFontSection.h"

// The "Lyric Font" section of the Lyrics page: a preview, the font list button, size and style.
// A change becomes the lyrics page's font and the active score's lyric font at once; "Replace
// in score" gives it to the score's lyrics as one undo step. Message thread only.
class CLyricFontPanel : public CFontSection
{
public:
    CLyricFontPanel();
    // Takes the font as the edited one: shown, given to the Lyrics page, stored as the active
    // score's lyric font.
    void SetFont (const TFontInfo& font) override;

    void resized() override;
    void buttonClicked (juce::Button* b) override;
};
