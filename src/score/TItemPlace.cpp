/*
 * Gathers the records and settings an item is measured with into one TItemPlace, from a drawing
 * context, a record chain or a single bar. The overloads differ mainly in where the artist and
 * engraver settings come from. The initialisers are positional, so they depend on the member order
 * of TItemPlace.
 */
#include "score/TItemPlace.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// a record without a score measures with the default settings
const TEngraverSettings* EngraverOf (const CScore* score) { return score != nullptr ? &score->m_engraver : &DefaultEngraver(); }
} // namespace

TItemPlace PlaceOf (const TDrawContext& dc)
{
    return TItemPlace { dc.artist, dc.bar, dc.staff, dc.trkBar, dc.engraver, dc.line, dc.page, dc.editMidi, dc.score, dc.span, dc.prefs.rawHeads };
}

TItemPlace PlaceOf (const TRecordChain& chain, CArtist* artist)
{
    return TItemPlace { artist, chain.bar, chain.staff, chain.trkBar, EngraverOf (chain.score), chain.line, chain.page, false, chain.score };
}

TItemPlace PlaceOf (const TRecordChain& chain, const TLayoutContext& lc)
{
    // The engraver settings come from the layout context here, not from the chain's score.
    return TItemPlace { lc.artist, chain.bar, chain.staff, chain.trkBar, lc.engraver, chain.line, chain.page, false, chain.score };
}

TItemPlace PlaceOf (const TRecordChain& chain, const TItemPlace& like)
{
    TItemPlace at { like.artist, chain.bar, chain.staff, chain.trkBar, like.engraver, chain.line, chain.page, like.editMidi, chain.score };
    // Set by name because the span precedes it in the initialiser order and is not taken over from
    // `like`.
    at.rawHeads = like.rawHeads;
    return at;
}

TItemPlace PlaceOf (CBar& bar, CArtist* artist)
{
    CLine* line = bar.GetLine();
    // A bar alone names no track bar, so TrackTypeOf gives 0 for this place; the staff is the
    // first of the bar's line, or null without a line.
    return TItemPlace { artist, &bar, line != nullptr ? line->GetStaff (0) : nullptr, nullptr, EngraverOf (bar.m_pScore), line, bar.GetPage(), false, bar.m_pScore };
}

int TrackTypeOf (const TItemPlace& at)
{
    // Looks the track up in the track bar's own score, not in at.score; any missing link gives
    // type 0.
    CScore* score = at.trkBar != nullptr ? at.trkBar->m_pScore : nullptr;
    const CTrack* track = score != nullptr ? score->GetTrack (at.trkBar->m_track) : nullptr;
    return track != nullptr ? track->m_trackType : 0;
}

int TrackTypeOf (const TRecordChain& chain) { return chain.track != nullptr ? chain.track->m_trackType : 0; }
