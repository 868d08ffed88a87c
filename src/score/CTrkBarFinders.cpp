/*
 * Finds the link between notes and the spanners drawn over them: ties, slurs, bends, slides,
 * glissandi, hairpins, beams and tuplets. A spanner is kept in the track bar where it starts and
 * stores its end as a slot plus a measure count relative to that bar, so a search by start stays
 * in one bar while a search by end walks back through earlier ones. Items are compared by slot,
 * staff and voice, and where needed by head position, pitch or flags. Finders return null on a
 * miss and report the bar holding the hit through pWhere, which matters because relative ends make
 * sense only from that bar. A CSpanReachLimit placed on the score shortens the backward walks
 * while it exists.
 */
#include "score/CTrkBar.h"
#include <algorithm>
#include "app/CBuffer.h"
#include "items/CBeam.h"
#include "items/CBend.h"
#include "score/TrkBarNavigation.h"
#include "score/BeamFinder.h"
#include "score/FinderMemos.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "items/CTieType.h"

namespace
{

// Relies on the numeric order of the status constants: a status placed between BEND_OBJ and
// GROUP_OBJ counts as a bend kind here and in the searches built on it.
bool IsBendKind (int status) { return status >= BEND_OBJ && status <= GROUP_OBJ; }
bool IsTieKind (int status)
{
    return status == TIE_OBJ || status == SLUR_OBJ || status == TUPLET_OBJ || status == GLISSANDO_OBJ || IsBendKind (status);
}
// A type of -1 is the wildcard: it takes the bend kinds and slurs, and hairpins too when lines is
// set. With an explicit type, lines has no effect.
bool KindMatches (const CBarItem* i, int type, bool lines)
{
    const int st = i->GetStatus();
    if (type != -1)
        return st == type;
    return IsBendKind (st) || st == SLUR_OBJ || (lines && st == HAIRPIN_OBJ);
}

// Spanner geometry: the spanner block for the tie-type records, the item's own answers for
// the others (hairpins, beams).
const CTieType* Block (const CBarItem* i) { return CTieType::From (i); }
int EndSlotOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->m_endSlot : i->GetEndSlot(); }
int EndBarOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->m_endBar : i->GetEndBar(); }
// The qualified call bypasses virtual dispatch, so the answer is CTieType's own even if the item's
// class overrides GetStartStaff.
int StartStaffOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->CTieType::GetStartStaff() : i->GetStartStaff(); }
int EndStaffOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->CTieType::GetEndStaff() : i->GetEndStaff(); }
// Stored positions of the block (0 for a record too short to hold it).
int StartSPosOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->m_startSPos : 0; }
// The 0 returned for an item without a block is an ordinary value to the callers, which compare it
// with head positions like a stored one.
int EndSPosOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->m_endSPos : 0; }
int PitchOf (const CBarItem* i) { return Block (i) != nullptr ? Block (i)->GetPitch() : 0; }
bool IsSlide (const CBarItem* i)
{
    // Slides share BEND_OBJ with other bends. The length is checked before the cast because a
    // shorter record does not hold the CBend fields that IsSlide may read.
    return i->GetStatus() == BEND_OBJ && i->GetLength() >= CBend::kLength && static_cast<const CBend*> (i)->IsSlide();
}

TItemSV StreamOf (const CBarItem* i) { return TItemSV { i->GetStaff(), i->GetVoice() }; }

const CHead* HeadOf (const CRawNote* n, int part) { return n->GetHead (part); }

// Whether some head of note (or head `part`) sits at sPos; ALL_PARTS takes any head.
bool HeadAt (const CRawNote* n, int part, int sPos)
{
    // A single part can be missing, so its head is tested for null; the loop below stays within
    // GetNumParts and needs no such test.
    if (part != ALL_PARTS)
    {
        const CHead* h = HeadOf (n, part);
        return h != nullptr && h->sPos == sPos;
    }
    for (int k = 0; k < n->GetNumParts(); ++k)
        if (n->GetHead (k)->sPos == sPos)
            return true;
    return false;
}

// The flags a tie-type item of this kind needs on the note where it starts (bOut) or ends.
uint32_t HeadFlagFor (const CBarItem* spanner, bool bOut)
{
    // "Out" flags belong to the note a spanner leaves, "in" flags to the one it reaches. A result
    // of 0 means the kind leaves no mark on single heads, as with slurs, tuplets and bends that
    // are not slides; callers then fall back on flags of the whole note.
    switch (spanner->GetStatus())
    {
        case TIE_OBJ: return bOut ? CHead::kTieOut : CHead::kTieIn;
        case GLISSANDO_OBJ: return bOut ? CHead::kGlissOut : CHead::kGlissIn;
        default: break;
    }
    if (IsSlide (spanner))
        return bOut ? CHead::kSlideOut : CHead::kSlideIn;
    return 0;
}

// The start-note (bStart) or end-note test of a tie-type item.
bool NoteTakes (const CBarItem* spanner, const CBarItem* cand, bool bStart)
{
    if (! cand->IsNote())
        return false;
    const auto* n = static_cast<const CRawNote*> (cand);
    const int st = spanner->GetStatus();
    if (st == TUPLET_OBJ)
        return true;
    // The names run crosswise: the note where a slur starts answers HasEndSlur, and the note where
    // it ends answers HasStartSlur. Bends follow the same pattern below, and so do LinkStep and
    // RepairLinks, so swapping one place alone would break the match between them.
    if (st == SLUR_OBJ)
        return bStart ? n->HasEndSlur() : n->HasStartSlur();
    // One marked head is enough here; which head it is, and at what position, is settled in
    // FindTieNote.
    if (const uint32_t flag = HeadFlagFor (spanner, bStart))
    {
        for (int k = 0; k < n->GetNumParts(); ++k)
            if (n->GetHead (k)->Has (flag))
                return true;
        return false;
    }
    if (IsBendKind (st))
        return bStart ? n->HasEndBend() : n->HasStartBend();
    return false;
}

// Beams take notes and rests alike, as long as they carry the beam flag. A tuplet takes any
// candidate, and the remaining tie kinds go through NoteTakes, which refuses rests. Other kinds,
// such as hairpins, suit nothing.
bool SuitsKind (const CBarItem* spanner, const CBarItem* cand, bool bStart)
{
    const int st = spanner->GetStatus();
    if (st == BEAM_OBJ)
        return cand->IsNoteOrRest() && static_cast<const CRawHead*> (cand)->HasBeam();
    if (st == TUPLET_OBJ)
        return true;
    if (IsTieKind (st))
        return NoteTakes (spanner, cand, bStart);
    return false;
}

// The end measure (relative) as the finders read it: an end past the last measure is looked
// for in the last one. The record keeps what it holds; finders run while drawing.
int EndBarIn (const CBarItem* spanner, const CTrkBar* tb, const CScore* score)
{
    // Example: with 8 measures, a slur in measure 6 whose stored end is 3 points at measure 9, so
    // the result is 8 - 1 - 6 = 1, which is measure 7. An end of 1 passes unchanged. Without a
    // score there is no last measure to compare with, and the stored value is returned.
    const int endBar = EndBarOf (spanner);
    if (score == nullptr || ! (IsTieKind (spanner->GetStatus()) || spanner->IsBeam()))
        return endBar;
    const int numBars = const_cast<CScore*> (score)->GetNumBars();
    if (tb->m_number + endBar < numBars)
        return endBar;
    return std::max (0, numBars - 1 - tb->m_number);
}

// Walks the bar's items in list order, starting from a null cursor, so when several items satisfy
// pred the earliest in the list wins.
template <typename Pred>
CBarItem* FirstIn (CTrkBar* tb, Pred pred)
{
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (pred (bi))
            return bi;
    }
    return nullptr;
}

// A finder's hit: tb holds r; null stays a miss.
CBarItem* FoundIn (CBarItem* r, CTrkBar* tb, CTrkBar** pWhere)
{
    // Written on a hit alone, so after a miss the caller's variable keeps its earlier value; test
    // the returned item before using it.
    if (r != nullptr && pWhere != nullptr)
        *pWhere = tb;
    return r;
}

// First match walking back from tb to measure 0 (or as far as a reach limit says a spanner can
// end from); *pWhere the track bar holding it.
template <typename Pred>
CBarItem* FirstBack (CTrkBar* tb, CTrkBar** pWhere, Pred pred)
{
    // With a reach of 2, a walk from measure 10 visits 10, 9 and 8. The limit may come out
    // negative, as 1 - 2 = -1; the walk still ends at measure 0, where GetPrevTrkBar returns null.
    // The nearest bar is tried first, so a spanner starting close by wins over one from further
    // back.
    const int last = tb != nullptr ? CSpanReachLimit::FirstMeasure (tb->m_pScore, tb->m_number) : 0;
    for (; tb != nullptr && tb->m_number >= last; tb = tb->GetPrevTrkBar())
        if (CBarItem* r = FirstIn (tb, [&] (CBarItem* bi) { return pred (tb, bi); }))
            return FoundIn (r, tb, pWhere);
    return nullptr;
}
} // namespace

// Registers itself on the score and remembers the limit that was there, so limits nest and the
// innermost one applies, even when its reach is larger. A negative reach becomes 0, which confines
// the walk to the starting measure.
CSpanReachLimit::CSpanReachLimit (const CScore* score, int reach)
    : m_pScore (score), m_reach (std::max (0, reach)), m_pOuter (score != nullptr ? score->m_pSpanReachLimit : nullptr)
{
    if (score != nullptr)
        score->m_pSpanReachLimit = this;
}

// Puts the outer limit back. Limits on one score must therefore end in reverse order of creation,
// and the score must outlive them.
CSpanReachLimit::~CSpanReachLimit()
{
    if (m_pScore != nullptr)
        m_pScore->m_pSpanReachLimit = m_pOuter;
}

// Without a limit the walk may go back to measure 0. A reach smaller than the longest spanner in
// the score hides spanners that start too far back, so the reach must cover the largest stored
// end.
int CSpanReachLimit::FirstMeasure (const CScore* score, int from)
{
    const CSpanReachLimit* l = score != nullptr ? score->m_pSpanReachLimit : nullptr;
    return l != nullptr ? from - l->m_reach : 0;
}

// Largest relative end among the items of one bar, 0 when it is empty or nothing leaves the
// measure. It reads the stored ends as they are, without the cut to the last measure that EndBarIn
// makes.
int LongestReachIn (CTrkBar* tb)
{
    int reach = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        reach = std::max (reach, EndBarOf (static_cast<CBarItem*> (it)));
    return reach;
}

// Neighbours are looked up through the score by track and measure number, so a bar without a score
// has none. Null at measure 0 is what ends the backward walks.
CTrkBar* CTrkBar::GetPrevTrkBar() const
{
    if (m_number <= 0 || m_pScore == nullptr)
        return nullptr;
    return m_pScore->GetTrkBar (m_track, m_number - 1);
}

CTrkBar* CTrkBar::GetNextTrkBar() const
{
    if (IsLast() || m_pScore == nullptr)
        return nullptr;
    return m_pScore->GetTrkBar (m_track, m_number + 1);
}

// ---- spanners at a note

CBarItem* CTrkBar::FindSpannerStartingAt (const CBarItem* item, int type, CTrkBar** pWhere)
{
    // Searching this bar is enough, since a spanner lies in the measure where it starts. Staff and
    // voice must both match the item's.
    const TItemSV sv = StreamOf (item);
    CBarItem* r = FirstIn (this, [&] (CBarItem* bi) { return sv.Match (bi) && KindMatches (bi, type, false) && bi->m_slot == item->m_slot; });
    return FoundIn (r, this, pWhere);
}

// A slur held in measure 4 with a stored end of 2 ends in measure 6, so 4 + 2 must equal this
// bar's number. The staff is compared with the spanner's end staff, not its own, so one that
// crosses staves is found from the note it reaches.
CBarItem* CTrkBar::FindSpannerEndingAt (const CBarItem* item, int type, bool bRetryAnyVoice, CTrkBar** pWhere)
{
    const int measure = m_number;
    auto find = [&] (bool anyVoice)
    {
        return FirstBack (this, pWhere, [&] (CTrkBar* tb, CBarItem* bi) {
            return KindMatches (bi, type, false) && EndSlotOf (bi) == item->m_slot
                   && tb->m_number + EndBarOf (bi) == measure && (anyVoice || bi->GetVoice() == item->GetVoice())
                   && EndStaffOf (bi) == item->GetStaff();
        });
    };
    CBarItem* r = find (false);
    // Another voice is tried only after the whole walk in the item's own voice has failed, so a
    // slur of the same voice wins even when it starts further back. The retry needs SLUR_OBJ as
    // the explicit type; the wildcard -1 does not trigger it.
    if (r == nullptr && type == SLUR_OBJ && bRetryAnyVoice)
        r = find (true);
    return r;
}

// Differs from FindSpannerStartingAt in that the wildcard type also admits hairpins.
CBarItem* CTrkBar::FindLineStartingAt (const CBarItem* item, int type, CTrkBar** pWhere)
{
    const TItemSV sv = StreamOf (item);
    CBarItem* r = FirstIn (this, [&] (CBarItem* bi) { return sv.Match (bi) && KindMatches (bi, type, true) && bi->m_slot == item->m_slot; });
    return FoundIn (r, this, pWhere);
}

// Here the line's own staff and voice must match the item's; the end staff is not consulted,
// unlike in FindSpannerEndingAt.
CBarItem* CTrkBar::FindLineEndingAt (const CBarItem* item, int type, CTrkBar** pWhere)
{
    const TItemSV sv = StreamOf (item);
    const int measure = m_number;
    return FirstBack (this, pWhere, [&] (CTrkBar* tb, CBarItem* bi) {
        return sv.Match (bi) && KindMatches (bi, type, true) && EndSlotOf (bi) == item->m_slot && tb->m_number + EndBarOf (bi) == measure;
    });
}

// ---- notes of a spanner

CBarItem* CTrkBar::FindStartNote (CBarItem* spanner)
{
    // Must be called on the bar that holds the spanner, because the slot is compared within this
    // bar alone. The note has to lie on the start staff, which can differ from the spanner's own
    // staff.
    const int voice = spanner->GetVoice();
    const int staff = StartStaffOf (spanner);
    return FirstIn (this, [&] (CBarItem* bi) {
        return bi->IsNote() && bi->GetVoice() == voice && bi->GetStaff() == staff && bi->m_slot == spanner->m_slot && SuitsKind (spanner, bi, true);
    });
}

namespace
{
// Shared by FindEndNote and FindEndNoteOrRest. It resolves the bar the spanner ends in, then looks
// there for an item at the end slot on the end staff. Hairpins and other kinds outside beams and
// ties are turned away at once.
CBarItem* EndNoteIn (CTrkBar* tb, CBarItem* spanner, bool withRests, CTrkBar** pWhere)
{
    const int st = spanner->GetStatus();
    if (st != BEAM_OBJ && ! IsTieKind (st))
        return nullptr;
    CScore* score = tb->m_pScore;
    const int endBar = EndBarIn (spanner, tb, score);
    // Without a score no other bar can be reached, so an end is resolved only when it lies in tb
    // itself.
    CTrkBar* end = score != nullptr ? score->GetTrkBar (tb->m_track, tb->m_number + endBar) : (endBar == 0 ? tb : nullptr);
    if (end == nullptr)
        return nullptr;
    const int endSlot = EndSlotOf (spanner);
    const int endStaff = EndStaffOf (spanner);
    auto pass = [&] (bool anyVoice) {
        return FirstIn (end, [&] (CBarItem* bi) {
            if (! (bi->IsNote() || (withRests && bi->IsRest())) || bi->m_slot != endSlot)
                return false;
            if (! anyVoice && bi->GetVoice() != spanner->GetVoice())
                return false;
            // A note is placed by the staff of its first head, which may differ from the staff of
            // the note item; a rest has its own staff to go by.
            const int staff = bi->IsNote() ? bi->GetPartStaff (0) : bi->GetStaff();
            // Even when rests are allowed, a rest is accepted as the end of a tuplet and of no
            // other kind.
            return staff == endStaff && (bi->IsRest() ? st == TUPLET_OBJ : SuitsKind (spanner, bi, false));
        });
    };
    CBarItem* r = pass (false);
    // A slur may end on a note of another voice, but a note in its own voice is preferred.
    if (r == nullptr && st == SLUR_OBJ)
        r = pass (true);
    return FoundIn (r, end, pWhere);
}
} // namespace

CBarItem* CTrkBar::FindEndNote (CBarItem* spanner, CTrkBar** pWhere) { return EndNoteIn (this, spanner, false, pWhere); }
CBarItem* CTrkBar::FindEndNoteOrRest (CBarItem* spanner, CTrkBar** pWhere) { return EndNoteIn (this, spanner, true, pWhere); }

// Finds the note, and the head on it, at one end of a tie-type item. Call it on the bar holding
// the spanner, since the end measure is counted from here. *pPart and *pWhere are written on a hit
// alone.
CRawNote* CTrkBar::FindTieNote (CBarItem* spanner, int* pPart, bool bStart, CTrkBar** pWhere)
{
    if (! IsTieKind (spanner->GetStatus()))
        return nullptr;
    // For the start, this bar is searched first and then the one before it. For the end there is a
    // single candidate bar, and the second entry stays null and is skipped.
    CTrkBar* where[2] = { this, nullptr };
    int slot, staff, sPos;
    if (bStart)
    {
        where[1] = GetPrevTrkBar();
        slot = spanner->m_slot;
        staff = StartStaffOf (spanner);
        sPos = StartSPosOf (spanner);
    }
    else
    {
        where[0] = m_pScore != nullptr ? m_pScore->GetTrkBar (m_track, m_number + EndBarIn (spanner, this, m_pScore)) : this;
        slot = EndSlotOf (spanner);
        staff = EndStaffOf (spanner);
        sPos = EndSPosOf (spanner);
    }
    // Ties, glissandi and slides get a flag and are matched head by head. For the other kinds it
    // is 0, and the slot, stream and note-level flags decide.
    const uint32_t flag = HeadFlagFor (spanner, bStart);
    // The staff of the note item and the staff of its head are separate checks. At the start the
    // note must be on the spanner's own staff while the head is compared with the start staff; at
    // the end both use the end staff.
    const int ownStaff = bStart ? spanner->GetStaff() : staff;
    // A glissando may run to a note of another voice or into the other staff: its head, marked
    // for the glissando, on the staff it ends on, once no note of its own stream holds it.
    const bool anyStream = spanner->GetStatus() == GLISSANDO_OBJ;
    // The first pass keeps to the spanner's voice. The second runs for glissandi alone and drops
    // the voice and note staff checks, but then insists on the head's staff, which the first pass
    // waives for a glissando. Both bars are tried in one pass before the next begins.
    for (const bool ownStream : { true, false })
    {
        if (! ownStream && ! anyStream)
            break;
        for (CTrkBar* tb : where)
        {
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            {
                auto* n = static_cast<CRawNote*> (it);
                if (n->m_slot != slot || (ownStream && (n->GetVoice() != spanner->GetVoice() || n->GetStaff() != ownStaff)))
                    continue;
                if (flag != 0)
                {
                    // Position, staff and flag must meet on the same head; in a chord, a flag on
                    // one head and the right position on another do not count. The index of the
                    // matching head goes to *pPart.
                    for (int k = 0; k < n->GetNumParts(); ++k)
                    {
                        const CHead* h = n->GetHead (k);
                        if (h->sPos == sPos && (h->GetStaff() == staff || (ownStream && anyStream)) && h->Has (flag))
                        {
                            if (pPart != nullptr)
                                *pPart = k;
                            FoundIn (n, tb, pWhere);
                            return n;
                        }
                    }
                    // A kind that marks heads never falls back on a note that merely sits at the
                    // right slot.
                    continue;
                }
                if (! NoteTakes (spanner, n, bStart) && spanner->GetStatus() != TUPLET_OBJ)
                    continue;
                // Without head flags there is no particular head to name, so the first one is
                // reported.
                if (pPart != nullptr)
                    *pPart = 0;
                FoundIn (n, tb, pWhere);
                return n;
            }
        }
    }
    return nullptr;
}

// ---- ties

CBarItem* CTrkBar::FindTieFrom (const CRawNote* note, int part, bool bLoose, CTrkBar** pWhere)
{
    // A tie belongs to one head, so pitch and position are both compared besides the stream and
    // slot. A missing head means no tie.
    const CHead* h = HeadOf (note, part);
    if (h == nullptr)
        return nullptr;
    const TItemSV sv = StreamOf (note);
    // The staff is needed for rhythmic ties alone. If the score or bar is missing it stays null,
    // and the stored position is used instead.
    const CStaff* staff = (m_pScore != nullptr && m_pScore->GetBar (m_number) != nullptr) ? m_pScore->GetBar (m_number)->GetStaff (m_track) : nullptr;
    CBarItem* r = FirstIn (this, [&] (CBarItem* bi) {
        if (bi->GetStatus() != TIE_OBJ || ! sv.Match (bi) || bi->m_slot != note->m_slot || PitchOf (bi) != h->pitch)
            return false;
        const int stored = StartSPosOf (bi);
        // a tie of rhythmic notation sits on the staff's slash line
        const bool rhythmic = Block (bi) != nullptr && Block (bi)->IsRhythmic();
        // Example: a rhythmic tie stored at 7 on a staff whose slash line is 4 matches a head at
        // 4. A head at 7 matches it only with bLoose, which also accepts the stored position.
        const int scalePos = rhythmic && staff != nullptr ? staff->m_slashSPos : stored;
        return scalePos == h->sPos || (bLoose && stored == h->sPos);
    });
    return FoundIn (r, this, pWhere);
}

CBarItem* CTrkBar::FindTieTo (const CRawNote* note, int part, CTrkBar** pWhere)
{
    // Counterpart of FindTieFrom for the receiving head: it walks back through earlier bars, since
    // the tie may have started there, and compares the stored end position and the pitch.
    const CHead* h = HeadOf (note, part);
    if (h == nullptr)
        return nullptr;
    const TItemSV sv = StreamOf (note);
    const int measure = m_number;
    return FirstBack (this, pWhere, [&] (CTrkBar* tb, CBarItem* bi) {
        return bi->GetStatus() == TIE_OBJ && sv.Match (bi) && EndSlotOf (bi) == note->m_slot && tb->m_number + EndBarOf (bi) == measure
               && EndSPosOf (bi) == h->sPos && PitchOf (bi) == h->pitch;
    });
}

CRawNote* CTrkBar::GetTiedNoteAfter (const CRawNote* note, int* pPart, CTrkBar** pWhere)
{
    // *pPart is read and written: on entry the head to follow, on success the head reached on the
    // other note. A null pPart means head 0. The tie's bar is kept because FindTieNote counts the
    // end measure from the bar it is called on.
    CTrkBar* tieBar = nullptr;
    CBarItem* tie = FindTieFrom (note, pPart != nullptr ? *pPart : 0, false, &tieBar);
    if (tie == nullptr)
        return nullptr;
    return tieBar->FindTieNote (tie, pPart, false, pWhere);
}

// The tie may lie in an earlier bar, and the search for its start note has to begin there, not in
// this bar.
CRawNote* CTrkBar::GetTiedNoteBefore (const CRawNote* note, int* pPart, CTrkBar** pWhere)
{
    CTrkBar* tieBar = nullptr;
    CBarItem* tie = FindTieTo (note, pPart != nullptr ? *pPart : 0, &tieBar);
    if (tie == nullptr)
        return nullptr;
    return tieBar->FindTieNote (tie, pPart, true, pWhere);
}

// ---- bends, slides and glissandi

namespace
{
CBarItem* LinkFrom (CTrkBar* tb, const CRawNote* note, int part, int status, bool slidesOnly, CTrkBar** pWhere)
{
    // The stored start position must match the given head, or some head of the note with
    // ALL_PARTS. Bends and glissandi share this search and differ in status alone.
    const TItemSV sv = StreamOf (note);
    CBarItem* r = FirstIn (tb, [&] (CBarItem* bi) {
        return bi->GetStatus() == status && sv.Match (bi) && bi->m_slot == note->m_slot && HeadAt (note, part, StartSPosOf (bi));
    });
    // The slide test applies to the item found, not to the search, and comes before FoundIn so
    // that *pWhere is left alone when it fails.
    if (r != nullptr && slidesOnly && ! IsSlide (r))
        return nullptr;
    return FoundIn (r, tb, pWhere);
}

// Walks back like FindSpannerEndingAt but also compares the head position at the end. The bar is
// collected in a local first, because a hit can still be refused by the slide test and must not
// reach *pWhere then.
CBarItem* LinkTo (CTrkBar* tb, const CRawNote* note, int part, int status, bool slidesOnly, CTrkBar** pWhere)
{
    const int measure = tb->m_number;
    CTrkBar* where = nullptr;
    CBarItem* r = FirstBack (tb, &where, [&] (CTrkBar* t, CBarItem* bi) {
        // a glissando may end in another voice
        return bi->GetStatus() == status && bi->IsLive() && EndSlotOf (bi) == note->m_slot && t->m_number + EndBarOf (bi) == measure
               && (bi->GetVoice() == note->GetVoice() || status == GLISSANDO_OBJ) && EndStaffOf (bi) == note->GetStaff()
               && HeadAt (note, part, EndSPosOf (bi));
    });
    if (r != nullptr && slidesOnly && ! IsSlide (r))
        return nullptr;
    return FoundIn (r, where, pWhere);
}
} // namespace

CBarItem* CTrkBar::FindBendFrom (const CRawNote* n, int part, CTrkBar** pWhere) { return LinkFrom (this, n, part, BEND_OBJ, false, pWhere); }
CBarItem* CTrkBar::FindBendTo (const CRawNote* n, int part, CTrkBar** pWhere) { return LinkTo (this, n, part, BEND_OBJ, false, pWhere); }
CBarItem* CTrkBar::FindGlissandoFrom (const CRawNote* n, int part, CTrkBar** pWhere) { return LinkFrom (this, n, part, GLISSANDO_OBJ, false, pWhere); }
CBarItem* CTrkBar::FindGlissandoTo (const CRawNote* n, int part, CTrkBar** pWhere) { return LinkTo (this, n, part, GLISSANDO_OBJ, false, pWhere); }
// Slides are BEND_OBJ records, so they use the bend search with the extra slide test, and
// FindBendFrom returns them as well.
CBarItem* CTrkBar::FindSlideFrom (const CRawNote* n, int part, CTrkBar** pWhere) { return LinkFrom (this, n, part, BEND_OBJ, true, pWhere); }
CBarItem* CTrkBar::FindSlideTo (const CRawNote* n, int part, CTrkBar** pWhere) { return LinkTo (this, n, part, BEND_OBJ, true, pWhere); }

// ---- beams

namespace
{
// Grace notes and ordinary notes can share a staff and voice, so the grace state has to agree or a
// grace note would be given the beam of the main notes.
bool OfBeamStream (const CBarItem* bi, TItemSV sv, bool grace) { return bi->IsBeam() && sv.Match (bi) && bi->IsGrace() == grace; }

// A beam of the note's own measure that spans its slot (or goes on into a later measure).
bool BeamSpans (const CBarItem* bi, const CBarItem* note, TItemSV sv, bool grace)
{
    // A beam from slot 2 with an end slot of 1 in the next measure covers a note at slot 5: 2 <= 5
    // holds, and the end bar above 0 makes the smaller end slot irrelevant.
    return OfBeamStream (bi, sv, grace) && bi->GetSlot() <= note->m_slot && (bi->GetEndSlot() >= note->m_slot || bi->GetEndBar() > 0);
}
} // namespace

// Gives FindBeam's answer from a list the caller has already gathered, which saves a walk over the
// bar for each note. The list must hold the beams of tb in list order, or the first match may
// differ from FindBeam's. Notes marked kCrossBeam go to FindBeam, since their beam lies in an
// earlier bar.
CBarItem* FindBeamAmong (CTrkBar& tb, const CBarItem* note, const std::vector<CBarItem*>& beams, CTrkBar** pWhere)
{
    if (note == nullptr || ! note->IsNoteOrRest() || static_cast<const CRawHead*> (note)->HasValueFlag (CRawHead::kCrossBeam))
        return tb.FindBeam (note, pWhere);
    const TItemSV sv = StreamOf (note);
    const bool grace = note->IsGrace();
    for (CBarItem* bi : beams)
        if (BeamSpans (bi, note, sv, grace))
            return FoundIn (bi, &tb, pWhere);
    return nullptr;
}

CBarItem* CTrkBar::FindBeam (const CBarItem* note, CTrkBar** pWhere)
{
    if (note == nullptr || ! note->IsNoteOrRest())
        return nullptr;
    const TItemSV sv = StreamOf (note);
    const bool grace = note->IsGrace();
    auto ofStream = [&] (const CBarItem* bi) { return OfBeamStream (bi, sv, grace); };
    // Such a note hangs on a beam begun in an earlier measure, so the walk starts one bar back and
    // this bar's own beams are ignored. In measure 0 there is nothing to find.
    if (static_cast<const CRawHead*> (note)->HasValueFlag (CRawHead::kCrossBeam))
    {
        const int measure = m_number;
        CTrkBar* prev = GetPrevTrkBar();
        if (prev == nullptr)
            return nullptr;
        return FirstBack (prev, pWhere, [&] (CTrkBar* tb, CBarItem* bi) {
            // A beam in measure 3 with an end bar of 1 and an end slot of 2 serves the marked
            // notes at slots 0 to 2 of measure 4.
            return ofStream (bi) && tb->m_number + bi->GetEndBar() == measure && bi->GetEndSlot() >= note->m_slot;
        });
    }
    CBarItem* r = FirstIn (this, [&] (CBarItem* bi) { return BeamSpans (bi, note, sv, grace); });
    return FoundIn (r, this, pWhere);
}

CBarItem* CTrkBar::FindBeamStartingAt (const CBarItem* note, CTrkBar** pWhere)
{
    // A note on a beam carried over from an earlier measure cannot be the first of one here. The
    // note is cast without a test, so the caller must pass a note or rest, not null.
    if (static_cast<const CRawHead*> (note)->HasValueFlag (CRawHead::kCrossBeam))
        return nullptr;
    const TItemSV sv = StreamOf (note);
    CBarItem* r = FirstIn (this, [&] (CBarItem* bi) {
        return bi->IsBeam() && sv.Match (bi) && bi->m_clock == note->m_clock && bi->GetSlot() == note->m_slot;
    });
    return FoundIn (r, this, pWhere);
}

// ---- tuplets and ranges

CBarItem* CTrkBar::FindTuplet (const CBarItem* item, bool bInnermost, CTrkBar** pWhere)
{
    // Compares clocks, not slots: a tuplet from clock 0 whose end slot lies at clock 320 covers an
    // item at 160, and both ends count as inside.
    const TItemSV sv = StreamOf (item);
    CBarItem* found = nullptr;
    for (CScoreItem* it = nullptr; GetNextItemSV (it, TUPLET_OBJ, sv);)
    {
        auto* t = static_cast<CBarItem*> (it);
        if (t->m_clock > item->m_clock || SlotToClock (sv, EndSlotOf (t), true) < item->m_clock)
            continue;
        // For the innermost tuplet the loop goes on and the last match wins, which relies on inner
        // tuplets following the outer ones in the list. Otherwise the first match ends the search.
        found = t;
        if (! bInnermost)
            break;
    }
    return FoundIn (found, this, pWhere);
}

// Works from a bare slot when there is no item to take a clock from; both end slots are included,
// and the first match in the list is returned.
CBarItem* CTrkBar::FindTupletAtSlot (int slot, TItemSV sv, CTrkBar** pWhere)
{
    CBarItem* r = FirstIn (this, [&] (CBarItem* bi) {
        return bi->GetStatus() == TUPLET_OBJ && sv.Match (bi) && bi->m_slot <= slot && EndSlotOf (bi) >= slot;
    });
    return FoundIn (r, this, pWhere);
}

// ---- links of a note

namespace
{
// One step of a linked-item search: bends, then slurs, then hairpins; the first find ends it.
CBarItem* LinkStep (CTrkBar* tb, CRawNote* n, int mode)
{
    const TItemSV sv = StreamOf (n);
    auto slurStartingHere = [&] { return FirstIn (tb, [&] (CBarItem* bi) { return bi->GetStatus() == SLUR_OBJ && sv.Match (bi) && bi->m_slot == n->m_slot; }); };
    auto hairpinStartingHere = [&] { return FirstIn (tb, [&] (CBarItem* bi) { return bi->GetStatus() == HAIRPIN_OBJ && sv.Match (bi) && bi->m_slot == n->m_slot; }); };
    CBarItem* r = nullptr;
    // Among modes 0 to 7, even ones look for links that end at the note and odd ones for links
    // that start there. Modes 0 and 1 try the kinds in turn, 2 to 7 ask for one kind, and 8 and 9
    // give the tuplet and the beam.
    switch (mode)
    {
        case 0:
            if (n->HasStartBend())
                r = tb->FindBendTo (n, ALL_PARTS);
            if (r == nullptr && n->HasStartSlur())
                r = tb->FindSpannerEndingAt (n, SLUR_OBJ, false);
            if (r == nullptr && n->HasBeam())
                r = tb->FindLineEndingAt (n, HAIRPIN_OBJ);
            return r;
        case 1:
            if (n->HasEndBend())
                r = tb->FindBendFrom (n, ALL_PARTS);
            if (r == nullptr && n->HasEndSlur())
                r = slurStartingHere();
            if (r == nullptr && n->HasBeam())
                r = hairpinStartingHere();
            return r;
        case 2: return tb->FindSpannerEndingAt (n, SLUR_OBJ, false);
        case 3: return slurStartingHere();
        case 4: return tb->FindBendTo (n, ALL_PARTS);
        case 5: return tb->FindBendFrom (n, ALL_PARTS);
        case 6: return n->HasBeam() ? tb->FindLineEndingAt (n, HAIRPIN_OBJ) : nullptr;
        case 7: return n->HasBeam() ? hairpinStartingHere() : nullptr;
        case 8: return n->HasTuplet() ? tb->FindTuplet (n, false) : nullptr;
        case 9: return n->HasBeam() ? tb->FindBeam (n) : nullptr;
        default: return nullptr;
    }
}
} // namespace

std::vector<CBarItem*> CTrkBar::GetLinkedItems (CRawNote* note, int mode)
{
    // Collects the links by repeating LinkStep until it finds nothing. A null note or a mode
    // outside 0 to 9 gives an empty list. The pointers refer to items still held by their bars,
    // which may be earlier bars than this one.
    std::vector<CBarItem*> out;
    if (note == nullptr || mode < 0 || mode > 9)
        return out;
    // Each find is hidden (deleted flag) so that the next search passes over it.
    while (CBarItem* r = LinkStep (this, note, mode))
    {
        out.push_back (r);
        r->m_flags |= CBarItem::kDeleted;
    }
    // The flag is temporary and has to be cleared on the whole list before returning, or the links
    // would stay deleted. An early exit added between the two loops would leave them hidden.
    for (CBarItem* r : out)
        r->m_flags &= (uint8_t) ~CBarItem::kDeleted;
    return out;
}

// Drops note flags whose spanner can no longer be found. It clears flags and never sets one, and
// it leaves the tie, slide and glissando marks on the heads alone. Rests skip the bend and slur
// part but still have their beam and tuplet flags checked.
void CTrkBar::RepairLinks (CBarItem* item)
{
    if (item == nullptr || ! item->IsNoteOrRest())
        return;
    auto* head = static_cast<CRawHead*> (item);
    if (item->IsNote())
    {
        auto* n = static_cast<CRawNote*> (item);
        const TItemSV sv = StreamOf (n);
        if (n->HasStartBend() && FindBendTo (n, ALL_PARTS) == nullptr)
            n->SetStartBend (false);
        if (n->HasEndBend() && FindBendFrom (n, ALL_PARTS) == nullptr)
            n->SetEndBend (false);
        // The retry in any voice is on here, so a note that receives a slur from another voice
        // keeps its flag.
        if (n->HasStartSlur() && FindSpannerEndingAt (n, SLUR_OBJ, true) == nullptr)
            n->SetStartSlur (false);
        if (n->HasEndSlur() && FirstIn (this, [&] (CBarItem* bi) { return bi->GetStatus() == SLUR_OBJ && sv.Match (bi) && bi->m_slot == n->m_slot; }) == nullptr)
            n->SetEndSlur (false);
    }
    if (head->HasBeam() && FindBeam (item) == nullptr)
        head->SetBeamed (false);
    if (head->HasTuplet() && FindTuplet (item, false) == nullptr)
        head->SetValueFlag (CRawHead::kTuplet, false);
}

// ---- next note and next lyric of a stream
CBarItem* FindNextNote (CTrkBar& self, TItemSV sv, int slot, int* pEndBar)
{
    // pEndBar also sets the range: when null, the search stays in this bar; otherwise it may run
    // to the last measure.
    CTrkBar* tb = &self;
    int bar = self.m_number;
    for (;;)
    {
        CScoreItem* it = nullptr;
        while (tb->GetNextItem (it, NOTE_OBJ))
        {
            auto* bi = static_cast<CBarItem*> (it);
            // The slot bounds the search in the first bar alone. Starting after slot 3 of measure
            // 5, a note at slot 3 there is passed over, while one at slot 0 of measure 6 is taken.
            if (bi->IsInSV (sv) && (tb != &self || bi->m_slot > slot))
            {
                if (pEndBar != nullptr)
                    *pEndBar = bar;
                return bi;
            }
        }
        if (pEndBar == nullptr || self.m_pScore == nullptr || bar + 1 >= self.m_pScore->GetNumBars())
            break;
        CTrkBar* next = self.m_pScore->GetTrkBar (self.m_track, bar + 1);
        if (next == nullptr)
            break;
        tb = next;
        ++bar;
    }
    // On a miss the caller still learns the last measure searched.
    if (pEndBar != nullptr)
        *pEndBar = bar;
    return nullptr;
}

CBarItem* FindNextLyric (CTrkBar& self, TItemSV sv, int slot, int verse, int maxBar, int* pBar)
{
    // Like FindNextNote but for one verse, and the range comes from maxBar, so a null pBar does
    // not keep the search in this bar. On a miss *pBar is left unchanged.
    CTrkBar* tb = &self;
    int bar = self.m_number;
    for (;;)
    {
        CScoreItem* it = nullptr;
        while (tb->GetNextItem (it, LYRIC_OBJ))
        {
            auto* bi = static_cast<CLyric*> (it);
            if (bi->IsInSV (sv) && bi->GetVerse() == verse && (tb != &self || bi->m_slot > slot))
            {
                if (pBar != nullptr)
                    *pBar = bar;
                return bi;
            }
        }
        // maxBar is a measure number, not a count, and is itself included: from measure 4 with
        // maxBar 6, bars 4, 5 and 6 are searched. The starting bar is searched even if maxBar is
        // lower.
        if (self.m_pScore == nullptr || bar + 1 > maxBar || bar + 1 >= self.m_pScore->GetNumBars())
            return nullptr;
        CTrkBar* next = self.m_pScore->GetTrkBar (self.m_track, bar + 1);
        if (next == nullptr)
            return nullptr;
        tb = next;
        ++bar;
    }
}
