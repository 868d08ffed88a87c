#pragma once
#include <juce_graphics/juce_graphics.h>
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CBarItem.h"
#include "score/CScore.h"

// Drawing helpers shared by the text-like items (texts, tempo marks, expressions, lyrics,
// bar numbers, symbols, hit points). Message thread, while a page is painted.
namespace TextItemDraw
{
// The selection colour on screen, else the item's own where the score shows colours, else black.
// On paper (printing or saving a page as a picture) no selection shows.
inline int ItemColor (const TDrawContext& dc, const CBarItem& item)
{
    if (item.IsSelected() && ! dc.OnPaper())
        return dc.prefs.selectColour;
    return dc.score != nullptr && dc.score->m_bShowVoiceColors ? item.GetColor() : 0;
}

inline void SetItemColor (const TDrawContext& dc, const CBarItem& item) { dc.artist->SetColorIndex (ItemColor (dc, item)); }

inline void ResetColor (CArtist& artist) { artist.SetColorIndex (0); }

// Feedback of an item moved in a linked part.
inline void SetSteelBlue (CArtist& artist) { artist.SetColour (juce::Colours::steelblue); }

// The score's music-font style is the jazz style.
inline bool Jazz (const CScore* score) { return score != nullptr && score->m_fontType == 1; }

// A stored font at its view size in score (null: at its stored size).
inline void SelectFont (CArtist& artist, const CScore* score, TFontInfo f)
{
    const float size = score != nullptr ? score->ScaleToScreenF ((float) f.size) : (float) f.size;
    // a size from a record read as it stood, at a large zoom, stays within the record's 16 bits
    f.size = (int16_t) std::clamp (size, 1.0f, 32767.0f);
    artist.SetFontInfo (f);
}

// In a jazz-style score text items take the jazz text font's face.
inline TFontInfo JazzFace (const CScore* score, TFontInfo f)
{
    if (Jazz (score) && gGrooveTextFont.index >= 0)
        f.index = gGrooveTextFont.index;
    return f;
}

// The font of score's current font set for entry `which` (TScoreFontSet).
inline TFontInfo ScoreFont (const CScore* score, int which)
{
    if (score == nullptr)
        return gDefaultTextFont;
    return score->m_fontSets[std::clamp<int> (score->m_fontType, 0, 2)].fonts[which];
}

// score is a linked part.
inline bool InLinkedPart (CScore* score) { return score != nullptr && score->GetMainScore() != nullptr; }
} // namespace TextItemDraw
