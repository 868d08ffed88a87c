/*
 * Contexts are passed down by value: MakeDrawContext fills the score-wide fields once, and InBar
 * and InTrkBar each narrow a copy, so the caller's context can serve the next measure or track bar
 * unchanged.
 */
#include "score/PageDrawState.h"
#include "app/AppGlobals.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

uint8_t gSuppressBarNumber = 0;
int32_t gLoopDragOffsets[2] = { 0, 0 };
int32_t gLoopDisplay = 0;

bool MeetsClip (const TRect& r, const TRect& c)
{
    // Edges that only touch do not meet: with r.x 0, r.w 10 and c.x 10, the test 10 < 0 + 10
    // fails.
    return r.w > 0 && r.h > 0 && c.w > 0 && c.h > 0 && r.x < c.x + c.w && r.y < c.y + c.h && c.x < r.x + r.w
           && c.y < r.y + r.h;
}

TDrawContext MakeDrawContext (CArtist& artist, CScore& score, const TRect& clip, TDrawMode mode)
{
    TDrawContext dc;
    dc.artist = &artist;
    dc.score = &score;
    dc.engraver = &score.m_engraver;
    dc.fontMap = &score.m_fontMap;
    dc.musicFont = score.MusicFont();
    score.LendFonts (artist);
    dc.chordFont = score.ChordFont (false);
    dc.clip = clip;
    dc.mode = mode;
    return dc;
}

TDrawContext InBar (const TDrawContext& dc, CBar& bar)
{
    TDrawContext c = dc;
    c.bar = &bar;
    c.line = bar.GetLine();
    c.page = bar.GetPage();
    c.staff = c.line != nullptr ? c.line->GetStaff (0) : nullptr;
    // Cleared so that a dc already narrowed to a track bar does not carry its track into
    // measure-level drawing.
    c.trkBar = nullptr;
    c.track = nullptr;
    return c;
}

TDrawContext InTrkBar (const TDrawContext& dc, CTrkBar& trkBar)
{
    TDrawContext c = dc;
    c.trkBar = &trkBar;
    CScore* score = trkBar.m_pScore;
    c.bar = score != nullptr ? score->GetBar (trkBar.m_number) : nullptr;
    c.track = score != nullptr ? score->GetTrack (trkBar.m_track) : nullptr;
    c.line = c.bar != nullptr ? c.bar->GetLine() : nullptr;
    // Without a system, staff and page stay as dc had them, while bar, track and line are
    // overwritten even with null.
    if (c.line != nullptr)
    {
        c.staff = c.line->GetStaff (trkBar.m_track);
        c.page = c.line->GetPage();
    }
    return c;
}
