#include "score/TLayoutContext.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

TLayoutContext LayoutContextOf (CScore* score)
{
    TLayoutContext lc;
    lc.score = score;
    lc.artist = gArtist;
    lc.engraver = score != nullptr ? &score->m_engraver : &DefaultEngraver();
    // the score's fonts go with the artist that measures it
    if (score != nullptr && lc.artist != nullptr)
        score->LendFonts (*lc.artist);
    lc.musicFont = score != nullptr ? score->MusicFont() : lc.artist != nullptr ? lc.artist->MusicFont() : TFontInfo { -1, 0, 0, 0 };
    lc.holdNoteValues = gFlags[kFlagHoldNoteValues] != 0;
    lc.keepStems = gFlags[kFlagKeepStems] != 0;
    return lc;
}
