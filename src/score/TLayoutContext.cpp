#include "score/TLayoutContext.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"

TLayoutContext LayoutContextOf (CScore* score, CArtist* artist, TLayoutModes modes)
{
    TLayoutContext lc;
    if (score == nullptr)
    {
        // no settings to lay out in: the callers of a system not in a score hand theirs
        lc.artist = artist;
        lc.musicFont = artist != nullptr ? artist->MusicFont() : TFontInfo { -1, 0, 0, 0 };
        static_cast<TLayoutModes&> (lc) = modes;
        return lc;
    }
    lc.score = score;
    lc.artist = artist;
    lc.engraver = &score->m_engraver;
    // the score's fonts go with the artist that measures it
    if (artist != nullptr)
        score->LendFonts (*artist);
    lc.musicFont = score->MusicFont();
    static_cast<TLayoutModes&> (lc) = modes;
    return lc;
}

TLayoutContext LayoutContextOf (const TEngraverSettings& settings, CArtist* artist, TLayoutModes modes)
{
    TLayoutContext lc;
    lc.artist = artist;
    lc.engraver = &settings;
    lc.musicFont = artist != nullptr ? artist->MusicFont() : TFontInfo { -1, 0, 0, 0 };
    static_cast<TLayoutModes&> (lc) = modes;
    return lc;
}

TLayoutContext LayoutContextOf (CScore* score, const TLayoutContext& lc)
{
    return score == nullptr && lc.engraver != nullptr ? LayoutContextOf (*lc.engraver, lc.artist, lc.Modes())
                                                      : LayoutContextOf (score, lc.artist, lc.Modes());
}

