/*
 * Finds the items linked to a note and lists, moves, re-slots or deletes them along with it. Heads
 * carry link bits for ties, glissandi and slides; a bit says that a partner should exist, and a
 * finder of the track bar is asked for the item itself. The editing methods change the partners
 * first and the note last, because the searches and comparisons need the old head, position and
 * slot. They share one device: the deleted flag, set for a moment, hides an item or the note
 * itself from a search.
 */
#include "items/CNote.h"
#include <algorithm>
#include <functional>
#include <vector>
#include "items/CBeam.h"
#include "items/CSymbol.h"
#include "items/CTieType.h"
#include "items/TAttachedItems.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// The items hanging on a note and how they follow when a head moves, goes or the note changes
// its slot. The finders search from the note's track bar; an item found in another track bar
// is changed there, so a task calling these saves the bars the note's spanners reach (the
// previous one for ties and glissandi arriving, GetAttachedItems for the rest).

namespace
{
// trkBar stays null when the finder reports none; code that edits the item can then fall back on
// the bar it searched from.
struct TFound
{
    CBarItem* item;
    CTrkBar* trkBar;
};

// Every result of a finder: each one found is hidden (deleted flag) for a moment so that the
// next search passes over it. The finder reports the track bar of each hit.
std::vector<TFound> FindAll (const std::function<CBarItem* (CTrkBar**)>& find, int limit = 1 << 14)
{
    std::vector<TFound> out;
    // A result already marked deleted ends the loop before it is stored, so clearing the flags
    // below never revives an item deleted earlier. The limit ends the loop should a finder never
    // run dry.
    while ((int) out.size() < limit)
    {
        CTrkBar* where = nullptr;
        CBarItem* r = find (&where);
        if (r == nullptr || r->IsDeleted())
            break;
        out.push_back ({ r, where });
        r->m_flags |= CBarItem::kDeleted;
    }
    for (const TFound& f : out)
        f.item->m_flags &= (uint8_t) ~CBarItem::kDeleted;
    return out;
}

// Guards the editing methods: partners are touched only when the note really lies in this track
// bar, not while it is in a buffer or another bar.
bool Holds (CTrkBar* tb, const CBarItem* item) { return tb != nullptr && tb->GetItems() != nullptr && tb->GetItems()->Holds (item); }

bool IsPedalSymbol (const CBarItem* bi)
{
    // The status is checked first because the cast below suits only a symbol. The two glyphs are
    // the pedal-down and pedal-up signs of SMuFL.
    if (bi->GetStatus() != SYMBOL_OBJ)
        return false;
    const int glyph = static_cast<const CSymbol*> (bi)->m_data;
    return glyph == 0xE650 || glyph == 0xE655;
}

// A spanner whose positions the heads carry when they move.
bool FollowsHeads (const CBarItem* bi)
{
    const int st = bi->GetStatus();
    // Pedals and hairpins stay put when a head moves. Subtype 2 of barres and groups is left out
    // as well; MoveSpannersOf treats such barres in a step of its own, by the end that lies near
    // the head.
    if (st == PEDAL_OBJ || st == HAIRPIN_OBJ)
        return false;
    return ! ((st == BARRE_OBJ || st == GROUP_OBJ) && bi->GetSubType() == 2);
}

// One kind of head link: its bit, the bit's direction, and the finder.
struct THeadLink
{
    // find is the search that matches the bit, so one loop can serve glissandi and slides in both
    // directions. out then tells which end of the item has to follow the head.
    uint32_t bit;
    bool out; // the item leaves the head (its start is there)
    CBarItem* (CTrkBar::*find) (const CRawNote*, int, CTrkBar**);
};

CBarItem* TieFrom (CTrkBar* tb, const CRawNote* n, int part, CTrkBar** pWhere = nullptr) { return tb->FindTieFrom (n, part, false, pWhere); }

// Order in which GetAttachedItems lists a head's partners.
constexpr THeadLink kGlissLinks[] = {
    { CHead::kGlissOut, true, &CTrkBar::FindGlissandoFrom },
    { CHead::kGlissIn, false, &CTrkBar::FindGlissandoTo },
    { CHead::kSlideOut, true, &CTrkBar::FindSlideFrom },
    { CHead::kSlideIn, false, &CTrkBar::FindSlideTo },
};
} // namespace

void CNote::GetAttachedItems (CTrkBar* tb, TAttachedItems* list, int part)
{
    if (tb == nullptr || list == nullptr)
        return;
    // a beam that continues a group is hidden once so that the group's other beam shows too
    if (HasBeam())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindBeam (this, w); }, 2))
            list->Add (f.trkBar, f.item, this, 0);

    // Set once the list refuses an item, which ends the slur and bend additions.
    bool full = false;
    auto addAll = [&] (const std::vector<TFound>& found, int p) {
        for (const TFound& f : found)
            if (! full && ! list->Add (f.trkBar, f.item, this, p))
                full = true;
    };
    // startSlur / startBend mark the note where a slur or bend ends; endSlur / endBend where
    // one starts
    if (HasStartSlur() || HasStartBend())
        addAll (FindAll ([&] (CTrkBar** w) { return tb->FindLineEndingAt (this, -1, w); }), 0);
    if (! full && (HasEndSlur() || HasEndBend()))
        addAll (FindAll ([&] (CTrkBar** w) { return tb->FindLineStartingAt (this, -1, w); }), 0);

    const TItemSV sv = GetItemSV();
    if (HasTuplet())
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, TUPLET_OBJ, sv);)
        {
            auto* t = static_cast<CBarItem*> (it);
            // A tuplet covers the note when it starts no later and ends no earlier, or ends in a
            // later bar, where the end slots cannot be compared. For a note at slot 300, a tuplet
            // from 256 to 512 counts and one from 0 to 256 does not.
            if (t->m_slot <= m_slot && (CTieType::EndSlotOf (t) >= m_slot || CTieType::EndBarOf (t) > 0))
                list->Add (tb, t, this, 0);
        }

    const int first = part == ALL_PARTS ? 0 : part;
    // last is cut to the head count but first is not, so a part beyond the last head gives an
    // empty range.
    const int last = part == ALL_PARTS ? m_numParts - 1 : std::min (part, m_numParts - 1);
    for (int k = std::max (0, first); k <= last; ++k)
    {
        auto look = [&] (uint32_t bit, const std::function<CBarItem* (CTrkBar**)>& find) {
            // Testing the bit first spares a search for heads without this link. If a partner is
            // found but no bar reported, tb is taken as its bar. A selected head keeps its bit
            // even when no partner turns up.
            if (! GetHead (k)->Has (bit))
                return;
            CTrkBar* where = nullptr;
            if (CBarItem* r = find (&where))
                list->Add (where != nullptr ? where : tb, r, this, k);
            else if (! GetHead (k)->IsSelected())
                GetHead (k)->Set (bit, false); // a stale bit heals
        };
        look (CHead::kTieIn, [&] (CTrkBar** w) { return tb->FindTieTo (this, k, w); });
        look (CHead::kTieOut, [&] (CTrkBar** w) { return TieFrom (tb, this, k, w); });
        for (const THeadLink& l : kGlissLinks)
            look (l.bit, [&] (CTrkBar** w) { return (tb->*l.find) (this, k, w); });
    }

    // These items have no link bit; they are matched by slot within the note's staff and voice,
    // whatever part was asked for.
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, 0, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        const int st = bi->GetStatus();
        if (bi->m_slot == m_slot && (st == LYRIC_OBJ || st == DYNAMIC_OBJ || st == PEDAL_OBJ || IsPedalSymbol (bi)))
            list->Add (tb, bi, this, 0);
    }
}

void CNote::DeletePart (CTrkBar* tb, int part)
{
    if (GetHead (part) == nullptr)
        return;
    // The partners go while the head is still there, since the finders are given its index. A note
    // that tb does not hold just loses the head.
    SetStemHeight (0);
    if (Holds (tb, this))
        DeleteSpannersOf (tb, part);
    CRawNote::DeletePart (tb, part);
}

void CNote::DeleteSpannersOf (CTrkBar* tb, int part)
{
    // Deletes an item found by a finder in the track bar it lies in (its Delete clears the
    // link bits of the notes at its ends there).
    auto deleteIn = [&] (CBarItem* item, CTrkBar* where) { item->Delete (where != nullptr ? where : tb); };
    // The head is looked up anew at each use, so no pointer to it is held across a Delete.
    auto head = [&] { return GetHead (part); };

    // A leaving tie starts at this note and so is deleted in tb, while an arriving one may start
    // in an earlier bar and its finder reports which. The bits are cleared even when no tie was
    // found.
    if (head()->Has (CHead::kTieOut))
        if (CBarItem* t = TieFrom (tb, this, part))
            deleteIn (t, tb);
    head()->Set (CHead::kTieOut, false);
    if (head()->Has (CHead::kTieIn))
    {
        CTrkBar* where = nullptr;
        if (CBarItem* t = tb->FindTieTo (this, part, &where))
            deleteIn (t, where);
    }
    head()->Set (CHead::kTieIn, false);

    // the rebuild drops a beam left without notes
    if (HasBeam())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindBeam (this, w); }))
            f.item->SetRepairMark (true);

    for (const THeadLink& l : kGlissLinks)
    {
        if (! head()->Has (l.bit))
            continue;
        CTrkBar* where = nullptr;
        if (CBarItem* r = (tb->*l.find) (this, part, &where))
            deleteIn (r, where);
        head()->Set (l.bit, false);
    }

    // The head being deleted is still counted, so 1 means the note is losing its last one. While
    // others remain, its slurs, bends and tuplets stay.
    if (m_numParts > 1)
        return;
    // the last head: the slurs and bends that end or start here go, tuplets left without
    // notes go
    for (int guard = 0; guard < 4096 && (HasStartSlur() || HasStartBend()); ++guard)
    {
        CTrkBar* where = nullptr;
        CBarItem* s = tb->FindSpannerEndingAt (this, -1, false, &where);
        if (s == nullptr)
            break;
        deleteIn (s, where);
        // Hides the item from the next round's search; unlike in FindAll the flag stays set. The
        // loop ends when the note's own flags clear, when nothing more is found or when the guard
        // runs out.
        s->m_flags |= CBarItem::kDeleted;
    }
    for (int guard = 0; guard < 4096 && (HasEndSlur() || HasEndBend()); ++guard)
    {
        // What starts at this note lies in its own track bar, so no other bar is asked for.
        CBarItem* s = tb->FindSpannerStartingAt (this, -1);
        if (s == nullptr)
            break;
        deleteIn (s, tb);
        s->m_flags |= CBarItem::kDeleted;
    }
    if (HasTuplet())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindTuplet (this, false, w); }))
        {
            f.item->SetRepairMark (true);
            // The note hides itself so that RemoveIfNoNote does not count it: a tuplet with no
            // other note goes, one with others stays and keeps its repair mark. The flag is lifted
            // again at once, as the base class still has to remove the head.
            m_flags |= kDeleted;
            CTieType* t = CTieType::From (f.item);
            if (t != nullptr && t->RemoveIfNoNote (f.trkBar != nullptr ? *f.trkBar : *tb, false))
                f.item->Delete (tb);
            m_flags &= (uint8_t) ~kDeleted;
        }
    // The spanners just removed may have reached other notes and rests of this staff and voice, so
    // their links are brought up to date.
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, 0, GetItemSV());)
        if (it != this && static_cast<CBarItem*> (it)->IsNoteOrRest())
            tb->RepairLinks (static_cast<CBarItem*> (it));
}

void CNote::MovePart (CTrkBar* tb, int part, int delta, int sPosForTieSearch)
{
    if (GetHead (part) == nullptr)
        return;
    // The partners move first, as they are recognised by the head's old position. The heads are
    // not sorted again here, so part numbers stay valid over several calls.
    if (delta != 0 && Holds (tb, this))
        MoveSpannersOf (tb, part, delta, sPosForTieSearch);
    CHead* h = GetHead (part);
    h->sPos = (int8_t) (h->sPos + delta);
}

void CNote::MoveSpannersOf (CTrkBar* tb, int part, int delta, int sPosForTieSearch)
{
    CHead* h = GetHead (part);
    const int oldPos = h->sPos;
    auto block = [] (CBarItem* bi) { return CTieType::From (bi); };

    if (part == 0 && HasBeam())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindBeam (this, w); }))
        {
            auto* beam = static_cast<CBeam*> (f.item);
            // Both ends of a cross-staff beam keep their positions, and the beam gets no repair
            // mark here.
            if (beam->IsCrossStaff())
                continue;
            const CTrkBar* at = f.trkBar != nullptr ? f.trkBar : tb;
            // A note under the middle of a beam moves neither end and just has the beam rebuilt.
            // The end's bar counts from the beam's own: a beam in bar 3 with end bar 1 ends in bar
            // 4.
            if (at == tb && beam->GetSlot() == m_slot)
                beam->m_startSPos = (int8_t) (beam->m_startSPos + delta);
            else if (beam->GetEndSlot() == m_slot && at->m_number + beam->GetEndBar() == tb->m_number)
                beam->m_endSPos = (int8_t) (beam->m_endSPos + delta);
            beam->SetRepairMark (true);
        }

    if (h->Has (CHead::kTieOut))
    {
        // The search depends on the head's position. A caller whose tie lies at another one passes
        // that, and the head borrows it for this one search; -1 means that there is none to
        // borrow.
        if (sPosForTieSearch != -1)
            h->sPos = (int8_t) sPosForTieSearch;
        CBarItem* tie = TieFrom (tb, this, part);
        h->sPos = (int8_t) oldPos;
        if (tie == nullptr)
            h->Set (CHead::kTieOut, false);
        else if (CTieType* t = block (tie); t != nullptr && t->m_startSPos == oldPos)
        {
            // Both ends move, since a tie joins heads of one position. A tie that does not start
            // at the old position is left alone. The pitch is taken from the head as it is now, so
            // a new pitch has to be set there before the move.
            t->SetPitch (h->pitch);
            t->m_startSPos = (int16_t) (t->m_startSPos + delta);
            t->m_endSPos = (int16_t) (t->m_endSPos + delta);
        }
    }

    for (const THeadLink& l : kGlissLinks)
    {
        if (! h->Has (l.bit))
            continue;
        // The lines of the whole chord are gathered before any end moves; the second search picks
        // out the one belonging to this head.
        const std::vector<TFound> all = FindAll ([&] (CTrkBar** w) { return (tb->*l.find) (this, ALL_PARTS, w); });
        CBarItem* mine = (tb->*l.find) (this, part, nullptr);
        CTieType* t = mine != nullptr ? block (mine) : nullptr;
        if (t == nullptr)
        {
            h->Set (l.bit, false);
            continue;
        }
        if (l.out)
            t->m_startSPos = (int16_t) (t->m_startSPos + delta);
        else
        {
            t->SetPitch (h->pitch);
            t->m_endSPos = (int16_t) (t->m_endSPos + delta);
        }
        // a chord's lines keep the order of its heads: both ends fall along the collection
        std::vector<CTieType*> lines;
        for (const TFound& f : all)
            if (CTieType* b = block (f.item))
                lines.push_back (b);
        for (int16_t CTieType::*end : { &CTieType::m_startSPos, &CTieType::m_endSPos })
        {
            // Starts and ends are sorted separately, which keeps the lines from crossing. If
            // starts 6 and 3 have become 6 and 8, the first line takes 8 and the second 6.
            std::vector<int16_t> pos;
            for (CTieType* b : lines)
                pos.push_back (b->*end);
            std::sort (pos.begin(), pos.end(), std::greater<int16_t>());
            for (size_t i = 0; i < lines.size(); ++i)
                lines[i]->*end = pos[i];
        }
    }

    if (HasEndBend())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindSpannerStartingAt (this, BARRE_OBJ, w); }))
        {
            CTieType* b = block (f.item);
            if (b == nullptr || f.item->GetSubType() != 2)
                continue;
            const int staff = h->GetStaff();
            // One step of difference from the old position is tolerated, on the same staff. Only
            // one end moves, the start being tried first. This runs for any head, before the test
            // for head 0.
            if (b->GetStartStaff() == staff && std::abs (b->m_startSPos - oldPos) <= 1)
                b->m_startSPos = (int16_t) (b->m_startSPos + delta);
            else if (b->GetEndStaff() == staff && std::abs (b->m_endSPos - oldPos) <= 1)
                b->m_endSPos = (int16_t) (b->m_endSPos + delta);
        }

    // Slurs, bends and tuplets follow head 0 alone, so a move of another head is finished here.
    if (part != 0)
        return;
    if (HasStartSlur() || HasStartBend())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindSpannerEndingAt (this, -1, false, w); }))
            if (CTieType* b = block (f.item); b != nullptr && FollowsHeads (f.item))
                b->m_endSPos = (int16_t) (b->m_endSPos + delta);
    if (HasEndSlur() || HasEndBend())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindSpannerStartingAt (this, -1, w); }))
            if (CTieType* b = block (f.item); b != nullptr && FollowsHeads (f.item))
                b->m_startSPos = (int16_t) (b->m_startSPos + delta);
    if (HasTuplet())
        for (const TFound& f : FindAll ([&] (CTrkBar** w) { return tb->FindTuplet (this, false, w); }))
            f.item->SetRepairMark (true);
}

void CNote::ChangeSlot (CTrkBar* tb, int slot)
{
    // The partners are re-slotted while the note still has its old slot, which the lyric test
    // below compares with. The base call at the end then changes the note itself, and is made even
    // when the rest is skipped.
    if (slot != m_slot && Holds (tb, this))
    {
        for (int k = 0; k < m_numParts; ++k)
        {
            // An item leaving the head starts at the note, so its own slot changes; an arriving
            // one gets a new end slot and its start stays with the other note. A bit without an
            // item is cleared.
            auto follow = [&] (uint32_t bit, bool out, CBarItem* found) {
                if (! GetHead (k)->Has (bit))
                    return;
                if (found == nullptr)
                    GetHead (k)->Set (bit, false);
                else if (out)
                    found->m_slot = (int16_t) slot;
                else
                    found->SetEndSlot (slot);
            };
            if (GetHead (k)->Has (CHead::kTieIn))
                follow (CHead::kTieIn, false, tb->FindTieTo (this, k));
            if (GetHead (k)->Has (CHead::kTieOut))
                follow (CHead::kTieOut, true, TieFrom (tb, this, k));
            for (const THeadLink& l : kGlissLinks)
                if (GetHead (k)->Has (l.bit))
                    follow (l.bit, l.out, (tb->*l.find) (this, k, nullptr));
        }
        for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, LYRIC_OBJ, GetItemSV());)
        {
            auto* lyric = static_cast<CBarItem*> (it);
            // Slot and clock must both match, so a lyric at the same slot with another clock is
            // left alone.
            if (lyric->m_slot == m_slot && lyric->m_clock == m_clock && ! lyric->IsSelected())
                lyric->ChangeSlot (tb, slot);
        }
    }
    CRawNote::ChangeSlot (tb, slot);
}
