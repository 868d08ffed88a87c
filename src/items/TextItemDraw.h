#pragma once
#include <juce_graphics/juce_graphics.h>
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/CBarItem.h"
#include "score/CScore.h"

// Drawing helpers shared by the text-like items (texts, tempo marks, expressions, lyrics,
// bar numbers, symbols, hit points). Message thread, while a page is painted.
namespace TextItemDraw
{
// The selection colour on screen, else the item's own where the score shows colours, else black.
// onPaper: printing or saving a page as a picture (TDrawContext::OnPaper), with no selection shown.
inline int ItemColor (const CBarItem& item, bool onPaper)
{
    if (item.IsSelected() && ! onPaper)
        return gPrefs.m_selectColorIndex;
    return gScore != nullptr && gScore->m_bShowVoiceColors ? item.GetColor() : 0;
}

inline void SetItemColor (CArtist& artist, const CBarItem& item, bool onPaper) { artist.SetColorIndex (ItemColor (item, onPaper)); }
inline void SetItemColor (const CBarItem& item, bool onPaper) { SetItemColor (*gArtist, item, onPaper); }

inline void ResetColor (CArtist& artist) { artist.SetColorIndex (0); }
inline void ResetColor() { ResetColor (*gArtist); }

// Feedback of an item moved in a linked part.
inline void SetSteelBlue (CArtist& artist) { artist.SetColour (juce::Colours::steelblue); }
inline void SetSteelBlue() { SetSteelBlue (*gArtist); }

// The score's music-font style is the jazz style.
inline bool Jazz() { return gScore != nullptr && gScore->m_fontType == 1; }

// A stored font at its view size.
inline void SelectFont (CArtist& artist, TFontInfo f)
{
    const float size = gScore != nullptr ? gScore->ScaleToScreenF ((float) f.size) : (float) f.size;
    // a size from a record read as it stood, at a large zoom, stays within the record's 16 bits
    f.size = (int16_t) std::clamp (size, 1.0f, 32767.0f);
    artist.SetFontInfo (f);
}
inline void SelectFont (TFontInfo f) { SelectFont (*gArtist, f); }

// In a jazz-style score text items take the jazz text font's face.
inline TFontInfo JazzFace (TFontInfo f)
{
    if (Jazz() && gGrooveTextFont.index >= 0)
        f.index = gGrooveTextFont.index;
    return f;
}

// The font of the current font set for entry `which` (TScoreFontSet).
inline TFontInfo ScoreFont (int which)
{
    if (gScore == nullptr)
        return gDefaultTextFont;
    return gScore->m_fontSets[std::clamp<int> (gScore->m_fontType, 0, 2)].fonts[which];
}

// The score shown is a linked part.
inline bool InLinkedPart (CScore* score) { return score != nullptr && score->GetMainScore() != nullptr; }
inline bool InLinkedPart() { return InLinkedPart (gScore); }
} // namespace TextItemDraw
