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
    lc.engraver = score != nullptr ? &score->m_engraver : &gEngraver;
    lc.musicFont = gMusicFont;
    lc.holdNoteValues = gFlags[kFlagHoldNoteValues] != 0;
    lc.keepStems = gFlags[kFlagKeepStems] != 0;
    return lc;
}
