/*
 * Copies the program's global state (flags, preferences, shown score, current artist) into the
 * contexts and places that the model draws and measures with. WithProgramState completes a context
 * made elsewhere, while the ProgramPlace overloads start from a track bar's record chain or from
 * ProgramMeasuring. The globals are read at each call, so a result shows the state of that moment
 * only.
 */
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"
#include "views/LyricEntry.h"

TDrawContext WithProgramState (TDrawContext dc)
{
    dc.playing = IsSeqRunning();
    dc.dragging = gFlags[kFlagDragging] != 0;
    dc.editMidi = gFlags[kFlagEditMidiData] != 0;
    dc.previewOpen = gFlags[kFlagPreview] != 0;
    dc.loopShown = gFlags[kFlagLoop] != 0;
    dc.exporting = gFlags[kFlagExporting] != 0;
    dc.lyricLine = gLyricVerse;
    dc.prefs = DrawPrefsOf (gPrefs);
    return dc;
}

const TEngraverSettings& ShownEngraver() { return gActiveScore != nullptr ? gActiveScore->m_engraver : gPrefs.m_engraver; }

TFontInfo ShownMusicFont() { return gActiveScore != nullptr ? gActiveScore->MusicFont() : gDefaultMusicFont; }

TDrawContext PreviewDrawContext()
{
    TDrawContext dc;
    dc.artist = gArtist;
    dc.score = gActiveScore;
    dc.musicFont = ShownMusicFont();
    return dc;
}

TItemPlace ProgramPlace (CTrkBar& trkBar, CArtist* artist)
{
    TItemPlace at = PlaceOf (ChainOf (trkBar), artist);
    at.editMidi = gFlags[kFlagEditMidiData] != 0;
    at.rawHeads = gPrefs.m_bRawHeads != 0;
    return at;
}

TItemPlace ProgramMeasuring (CArtist* artist)
{
    TItemPlace at;
    at.artist = artist;
    // Points into the shown score or gPrefs rather than holding a copy, so the place must not
    // outlive that score.
    at.engraver = &ShownEngraver();
    at.editMidi = gFlags[kFlagEditMidiData] != 0;
    at.rawHeads = gPrefs.m_bRawHeads != 0;
    return at;
}

TItemPlace ProgramPlace (CPage& page, CArtist* artist)
{
    TItemPlace at = ProgramMeasuring (artist);
    at.page = &page;
    at.score = page.m_pScore;
    // The page's own score wins over the shown one; a page without a score keeps the settings
    // ProgramMeasuring chose.
    if (page.m_pScore != nullptr)
        at.engraver = &page.m_pScore->m_engraver;
    return at;
}
