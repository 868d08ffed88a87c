/*
 * Answers questions about one track's stream of items: which note, rest or other item lies at,
 * before or after a slot or clock, how long a note sounds, which ottava covers it. Slots and
 * clocks count from the start of their own bar, so a search that walks into a neighbouring bar
 * replaces its slot limit with an extreme value, and a length measured over several bars adds up
 * their clocks. The searches share one loop shape: an iterator starts at null and the GetNext
 * calls move it on until they fail. FitOttava and ChasePlayback act on what such loops find,
 * moving an ottava clear of its notes and sending playback switches to the track.
 */
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "items/CRawNote.h"
#include "items/CLyric.h"
#include "items/COttava.h"
#include "items/CExpression.h"
#include "items/CSymbol.h"
#include "score/CTrack.h"
#include "score/TRecordChain.h"
#include "app/Helpers.h"
#include <algorithm>
#include <climits>
#include <cstdlib>

// Without pEndBar the search ends with this bar. With it the search runs on through the later
// bars, and *pEndBar is left at the last bar looked at, even when null comes back.
CBarItem* CTrkBar::FindNextNote (TItemSV sv, int slot, int* pEndBar)
{
    for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        if (auto* n = static_cast<CBarItem*> (it); n->GetStatus() == NOTE_OBJ && n->m_slot > slot)
        {
            if (pEndBar != nullptr)
                *pEndBar = m_number;
            return n;
        }
    if (pEndBar == nullptr)
        return nullptr;
    *pEndBar = m_number;
    for (CTrkBar* tb = IsLast() ? nullptr : GetNextTrkBar(); tb != nullptr; tb = tb->IsLast() ? nullptr : tb->GetNextTrkBar())
    {
        *pEndBar = tb->m_number;
        // The slot limit belongs to the starting bar, so here the first real note counts wherever
        // it stands.
        for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv);)
            if (static_cast<CBarItem*> (it)->GetStatus() == NOTE_OBJ)
                return static_cast<CBarItem*> (it);
    }
    return nullptr;
}

// Returns the first match in iteration order, not the closest. The window is lopsided: slot 100
// with tolerance 10 accepts 95 to 120, while tolerance 0 accepts the exact slot. Voice -1 stands
// for all voices of the staff.
CBarItem* CTrkBar::FindNoteAtSlot (TItemSV sv, int slot, int tolerance, bool bNotesOnly)
{
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    const CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    const CStaff* staff = line != nullptr ? line->GetStaff (m_track) : nullptr;
    const int width = bar != nullptr ? bar->GetContentWidth (staff) : 0;
    // One staff space expressed in slots, with 1024 slots across the content width: 25 units in a
    // width of 1600 give 16. It stays 0 when the bar, line or staff is missing or the width is not
    // positive.
    const int spaceSlots = staff != nullptr && width > 0 ? (int) (staff->GetSpaceUnitsF() * 1024.0f / (float) width) : 0;
    const int lo = slot - tolerance / 2, hi = slot + 2 * tolerance;
    for (CScoreItem* it = nullptr; GetNextNoteRestAll (it);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->GetStaff() != sv.staff || (sv.voice != -1 && bi->GetVoice() != sv.voice))
            continue;
        if (bNotesOnly && bi->GetStatus() != NOTE_OBJ)
            continue;
        if (bi->m_slot >= lo && bi->m_slot <= hi)
            return bi;
        // A head shifted right is drawn beside its slot, so its place one staff space further on
        // is tried as well.
        if (bi->GetStatus() == NOTE_OBJ && static_cast<CRawNote*> (bi)->IsShiftRight())
            if (const int s = bi->m_slot + spaceSlots; s >= lo && s <= hi)
                return bi;
    }
    return nullptr;
}

// ---- neighbours in a stream

CBarItem* CTrkBar::FindPrevNote (TItemSV sv, int slot, int* pBar)
{
    // Earlier bars are searched only when the caller can be told which bar the note is in. As in
    // FindNextNote, *pBar ends at the last bar looked at, found or not.
    for (CTrkBar* tb = this; tb != nullptr; tb = pBar != nullptr ? tb->GetPrevTrkBar() : nullptr)
    {
        if (pBar != nullptr)
            *pBar = tb->m_number;
        CBarItem* best = nullptr;
        // The bar is scanned to its end for the highest slot below the limit; among notes on the
        // same slot the first one met stays.
        for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv);)
            if (auto* n = static_cast<CBarItem*> (it); n->m_slot < slot && (best == nullptr || n->m_slot > best->m_slot))
                best = n;
        if (best != nullptr)
            return best;
        // In an earlier bar the last note is wanted, so the limit goes up to the largest 16-bit
        // value.
        slot = 32767;
    }
    return nullptr;
}

// Looks in this bar and then in one neighbour at most. Forwards the next bar is tried even without
// pBar; backwards the previous one needs it. *pBar is written only when something is found.
CBarItem* CTrkBar::FindAdjacentNoteRest (TItemSV sv, int slot, int* pBar, bool bNext)
{
    // Without a score there is nothing to ask, and each item counts as active.
    auto active = [this] (CBarItem* bi) { return m_pScore == nullptr || m_pScore->IsItemActive (bi); };
    CBarItem* found = nullptr;
    for (CScoreItem* it = nullptr; GetNextNoteRest (it, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! active (bi))
            continue;
        if (bNext && bi->m_slot > slot)
        {
            if (pBar != nullptr)
                *pBar = m_number;
            return bi;
        }
        // No break here: later items overwrite earlier ones, so the last one before the slot is
        // left. This relies on the items coming in slot order.
        if (! bNext && bi->m_slot < slot)
            found = bi;
    }
    if (found != nullptr)
    {
        if (pBar != nullptr)
            *pBar = m_number;
        return found;
    }
    CTrkBar* other = bNext ? GetNextTrkBar() : (pBar != nullptr ? GetPrevTrkBar() : nullptr);
    if (other == nullptr)
        return nullptr;
    // In the neighbour the first active item is the nearest going forwards, the last one going
    // backwards.
    for (CScoreItem* it = nullptr; other->GetNextNoteRest (it, sv);)
        if (auto* bi = static_cast<CBarItem*> (it); active (bi))
        {
            found = bi;
            if (bNext)
                break;
        }
    if (found != nullptr && pBar != nullptr)
        *pBar = other->m_number;
    return found;
}

// With bAtOrAfter the first item at or past the slot wins at once. If there is none, the nearest
// item before the slot is returned instead, so null means that nothing suitable is in the bar.
CBarItem* CTrkBar::FindNearestNoteRest (TItemSV sv, int slot, bool bAtOrAfter, bool bNotesOnly)
{
    CBarItem* best = nullptr;
    int bestDist = 0;
    for (CScoreItem* it = nullptr; GetNextNoteRest (it, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bNotesOnly && bi->GetStatus() != NOTE_OBJ)
            continue;
        if (bAtOrAfter && bi->m_slot >= slot)
            return bi;
        const int d = std::abs (bi->m_slot - slot);
        // The strict comparison leaves a tie with the item met first: for slot 100, items at 90
        // and then 110 give the one at 90.
        if (best == nullptr || d < bestDist)
        {
            best = bi;
            bestDist = d;
        }
    }
    return best;
}

// The item serves as the iterator, so the search resumes behind it, in its own staff and voice. It
// must not be null.
CBarItem* CTrkBar::NextNoteAfter (CBarItem* item)
{
    CScoreItem* it = item;
    return GetNextNote (it, item->GetItemSV()) ? static_cast<CBarItem*> (it) : nullptr;
}

// Walks to the end of the track whether or not pBar is given, and writes *pBar only on a hit. For
// notes, a grace note leads only to a grace note and a normal one to a normal one.
CBarItem* CTrkBar::FindNextSameKind (CBarItem* item, int* pBar)
{
    const TItemSV sv = item->GetItemSV();
    const int type = item->GetStatus();
    const bool grace = item->IsGrace();
    int slot = item->m_slot;
    for (CTrkBar* tb = this; tb != nullptr; tb = tb->GetNextTrkBar())
    {
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, type, sv);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi == item || bi->m_slot <= slot || (type == NOTE_OBJ && bi->IsGrace() != grace))
                continue;
            if (pBar != nullptr)
                *pBar = tb->m_number;
            return bi;
        }
        // The later bars are searched from their beginning, so the limit drops to the smallest
        // 16-bit value.
        slot = -32768;
    }
    return nullptr;
}

// Keeps the last item met below the slot, so of two on the same slot the later one wins. Without
// pBar the search stays in this bar; with it, *pBar is set for each bar visited, even if nothing
// turns up.
CBarItem* CTrkBar::FindPrevOfKind (TItemSV sv, int slot, int type, int* pBar)
{
    for (CTrkBar* tb = this; tb != nullptr; tb = pBar != nullptr ? tb->GetPrevTrkBar() : nullptr)
    {
        CBarItem* last = nullptr;
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, type, sv);)
            if (static_cast<CBarItem*> (it)->m_slot < slot)
                last = static_cast<CBarItem*> (it);
        if (pBar != nullptr)
            *pBar = tb->m_number;
        if (last != nullptr)
            return last;
        slot = 32767;
    }
    return nullptr;
}

// ---- items at a place

CBarItem* CTrkBar::FindNoteAtClock (TItemSV sv, bool bGrace, double clock)
{
    // The clock has to match exactly, with no tolerance. A grace note can share its clock with a
    // normal one, which is why bGrace must match as well.
    for (CScoreItem* it = nullptr; GetNextNoteRestAll (it);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->GetStaff() == sv.staff && (sv.voice == -1 || bi->GetVoice() == sv.voice) && bi->IsGrace() == bGrace
            && bi->GetClock() == clock)
            return bi;
    }
    return nullptr;
}

// The window reaches half the tolerance down and one and a half times up: slot 100 with tolerance
// 10 accepts 95 to 115. The first match is returned.
CBarItem* CTrkBar::FindItemNearSlot (TItemSV sv, int slot, int tolerance, int type)
{
    for (CScoreItem* it = nullptr; GetNextItemSV (it, type, sv);)
        if (auto* bi = static_cast<CBarItem*> (it); bi->m_slot >= slot - tolerance / 2 && bi->m_slot <= slot + 3 * tolerance / 2)
            return bi;
    return nullptr;
}

// The verse is looked at only for lyrics, and -1 accepts whichever verse comes first.
CBarItem* CTrkBar::FindItemAtClock (TItemSV sv, int clock, int type, int verse)
{
    for (CScoreItem* it = nullptr; GetNextItemSV (it, type, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->GetClock() != clock)
            continue;
        if (type == LYRIC_OBJ && verse != -1 && static_cast<CLyric*> (bi)->GetVerse() != verse)
            continue;
        return bi;
    }
    return nullptr;
}

// Turns an x position into a clock: an item exactly on the slot gives its own clock, and between
// two items the clock is interpolated. Without a score or bar the answer is 0.
int CTrkBar::XToClock (int x)
{
    CBar* bar = m_pScore != nullptr ? m_pScore->GetBar (m_number) : nullptr;
    if (bar == nullptr)
        return 0;
    const int s = bar->XToSlot (x, true, bar->GetStaff (m_track));
    // left of the measure's first slot: its start, not the slot taken as a clock
    if (s < 0)
        return GetPickupOffset();
    // With no item on one side, the start or the end of the measure stands in for it.
    int after = bar->GetTotalClocks(), before = 0;
    const CTrack* track = m_pScore->GetTrack (m_track);
    const int staves = track != nullptr ? track->GetNumStaves() : 1;
    for (int st = 0; st < staves; ++st)
        for (CScoreItem* it = nullptr; GetNextNoteRest (it, TItemSV { st, -1 });)
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi->m_slot < s)
            {
                before = bi->GetClock();
                continue;
            }
            if (bi->m_slot == s)
                return bi->GetClock();
            after = bi->GetClock();
            break;
        }
    const int fs = bar->ClockToSlot (after, false), bs = bar->ClockToSlot (before, false);
    // Both limits on one slot would mean a division by zero below.
    if (fs == bs)
        return after;
    // With before 0 at slot 100 and after 480 at slot 300, slot 150 gives 480 * 50 / 200 = 120.
    return before + MulDiv (after - before, s - bs, fs - bs);
}

// Measures from the clock of one part of the item to the next event in the same staff and voice,
// across bar lines if need be. Rests count at their own clock, notes at their earliest head that
// is late enough.
int CTrkBar::GetClocksToNext (CBarItem* item, int part)
{
    const int start = item->GetPartClock (part);
    int offset = 0;
    CTrkBar* tb = this;
    CScoreItem* it = item;
    const TItemSV sv = item->GetItemSV();
    while (tb != nullptr)
    {
        while (tb->GetNextNoteRest (it, sv))
        {
            auto* bi = static_cast<CBarItem*> (it);
            if (bi->GetStatus() == REST_OBJ)
                return offset + bi->GetClock() - start;
            auto* n = static_cast<CRawNote*> (bi);
            int earliest = INT_MAX;
            // Heads up to 15 clocks after the start count as sounding together with it: from 480,
            // a head at 490 is passed over and one at 496 is taken.
            for (int p = 0; p < n->m_numParts; ++p)
                if (const int c = offset + n->GetHeadClock (p); c > start + 15)
                    earliest = std::min (earliest, c);
            if (earliest != INT_MAX)
                return earliest - start;
            // A note in a later bar without such a head still ends the measuring, at the start of
            // its bar.
            if (tb != this)
                return offset - start;
        }
        // The length is read before tb moves on, because offset must hold the clocks of the bars
        // already left behind.
        const int clocks = tb->GetBarClocks();
        tb = tb->GetNextTrkBar();
        offset += clocks;
        it = nullptr;
    }
    // Nothing follows up to the end of the track: a note or rest then gives its own duration,
    // other items 0.
    return item->IsRawNote() || item->GetStatus() == NOTE_OBJ || item->GetStatus() == REST_OBJ
               ? (int) static_cast<CRawHead*> (item)->GetDuration()
               : 0;
}

// Follows the chain of ties from one head and returns the clocks from its start to the end of the
// last head reached. A missing head gives 0.
int CTrkBar::GetTiedLength (CRawNote* note, int part, bool bUseDuration)
{
    const CHead* h = note->GetHead (part);
    if (h == nullptr)
        return 0;
    const int start = note->GetClock() + h->offsetTime;
    int end = start + (bUseDuration ? (int) note->GetDuration() : h->clocks);
    const int staff = h->GetStaff(), sPos = h->sPos, pitch = h->pitch;
    const TItemSV sv = note->GetItemSV();
    CTrkBar* tb = this;
    CScoreItem* it = note;
    int offset = 0;
    bool tied = h->Has (CHead::kTieOut);
    // Each pass either finds the next tied head, keeping the iterator there so that the search
    // goes on behind it, or moves to the next bar. A head at 1440 lasting 480 in a bar of 1920,
    // tied to one at 0 lasting 960, ends at 1920 + 960 = 2880, a length of 1440. If the bars run
    // out first, the end reached so far stands.
    while (tied && tb != nullptr)
    {
        bool found = false;
        while (! found && tb->GetNextAnyNoteSV (it, sv))
        {
            auto* n = static_cast<CRawNote*> (it);
            for (int p = 0; p < n->m_numParts; ++p)
            {
                const CHead* o = n->GetHead (p);
                // Staff, position and pitch must all agree, so a tie to another head of a chord is
                // not followed by mistake.
                if (o->Has (CHead::kTieIn) && o->GetStaff() == staff && o->sPos == sPos && o->pitch == pitch)
                {
                    end = offset + n->GetClock() + o->offsetTime + (bUseDuration ? (int) n->GetDuration() : o->clocks);
                    tied = o->Has (CHead::kTieOut);
                    found = true;
                    break;
                }
            }
        }
        if (found)
            continue;
        offset += tb->GetBarClocks();
        tb = tb->GetNextTrkBar();
        it = nullptr;
    }
    return end - start;
}

// ---- ottavas

int CTrkBar::GetOttavaShift (CBarItem* item)
{
    // An ottava may begin many bars earlier, so the scan starts at bar 0. The first one that
    // covers the item decides, and 0 means no shift.
    if (m_pScore == nullptr)
        return 0;
    const TItemSV sv = item->GetItemSV();
    for (int b = 0; b <= m_number; ++b)
    {
        CTrkBar* tb = b == m_number ? this : m_pScore->GetTrkBar (m_track, b);
        if (tb == nullptr)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, OTTAVA_OBJ, sv);)
        {
            auto* o = static_cast<COttava*> (it);
            // m_endBar counts from the ottava's own bar: one in bar 2 with m_endBar 3 still covers
            // items in bar 5, but none in bar 6.
            const int endBar = b + o->m_endBar;
            if (endBar < m_number)
                continue;
            // in the item's own measure the ottava counts only where its slots cover the item
            if (b == m_number && o->m_slot > item->m_slot)
                continue;
            if (endBar == m_number && o->m_endSlot < item->m_slot)
                continue;
            return o->m_pitchOffset;
        }
    }
    return 0;
}

// Pushes the ottava line away from the outermost note, separately for each line of music it
// crosses. An offset that is already far enough out is kept, so the ottava is never pulled closer.
void CTrkBar::FitOttava (COttava* ottava)
{
    if (m_pScore == nullptr)
        return;
    const bool below = ottava->m_pitchOffset < 0;
    int segment = 0;
    const CLine* line = nullptr;
    int extreme = 0;
    bool have = false;
    for (int k = 0; k <= ottava->m_endBar; ++k)
    {
        CTrkBar* tb = m_pScore->GetTrkBar (m_track, m_number + k);
        CBar* bar = m_pScore->GetBar (m_number + k);
        if (tb == nullptr || bar == nullptr)
            break;
        // A new line of music starts a new segment, whose extreme must not carry over from the
        // line before.
        if (line != nullptr && bar->GetLine() != line)
        {
            ++segment;
            have = false;
        }
        line = bar->GetLine();
        const TRecordChain chain = ChainOf (*tb);
        const int type = TrackTypeOf (chain);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
        {
            auto* n = static_cast<CRawHead*> (it);
            // The first and last bar count only as far as the ottava reaches into them.
            if (k == ottava->m_endBar && n->m_slot > ottava->m_endSlot)
                continue;
            if (k == 0 && n->m_slot < ottava->m_slot)
                continue;
            const int e = n->GetOuterPos (chain.staff, type, tb, ! below);
            extreme = ! have ? e : below ? std::min (extreme, e) : std::max (extreme, e);
            have = true;
        }
        if (! have)
            continue;
        // With an extreme of 100 above the staff the limit is -150: an offset of -120 becomes
        // -150, while -200 stays. Below, an extreme of -40 asks for at least 140.
        const int v = ottava->GetLineVOffset (segment);
        if (below && v < 100 - extreme)
            ottava->SetLineVOffset (segment, 100 - extreme);
        else if (! below && v > -(extreme + 50))
            ottava->SetLineVOffset (segment, -(extreme + 50));
    }
}

// Goes through the stream up to and including the slot and sends the track the playback switch of
// each expression and symbol, in iteration order.
void CTrkBar::ChasePlayback (int slot, int staff, int voice)
{
    CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    if (track == nullptr)
        return;
    const TItemSV sv { staff, voice };
    for (CScoreItem* it = nullptr; GetNextInSV (it, sv);)
    {
        if (it->GetSlot() > slot)
            continue;
        // Starts out zeroed, so nothing is carried over from the item before.
        TPlayback pb {};
        if (it->IsExpression())
            static_cast<CExpression*> (it)->GetPlayback (&pb);
        else if (it->IsSymbol())
            pb = static_cast<CSymbol*> (it)->m_playback;
        else
            continue;
        track->SendExpressionSwitch (-1, &pb);
    }
}
