#pragma once
#include "score/THeaderItem.h"
#include "score/TTitleItem.h"
#include "tasks/CScoreTask.h"

// A snapshot of the whole score with its title items, headers, footers and the eleven score
// fonts a style carries: the style chooser previews on the score and restores it from here;
// "Load Score Style" is this task on the undo list.
class CStyleTask : public CScoreTask
{
public:
    static constexpr int kNumStyleFonts = 11;

    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void UndoRedo() override;
    // Puts the score back as Begin found it; a second Restore changes nothing more.
    void Restore();

    TFontInfo m_fonts[kNumStyleFonts];
    TTitleItem m_titles[4];
    THeaderItem m_headers[2];
    THeaderItem m_footers[2];
    int16_t m_fontType = 0;

private:
    void ExchangeTexts();
};

// Font-set entries of a style's "Score" fonts, with their keys.
extern const int gStyleFontEntries[CStyleTask::kNumStyleFonts];
extern const char* const gStyleFontKeys[CStyleTask::kNumStyleFonts];
