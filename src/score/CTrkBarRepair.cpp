/*
 * Puts beams, tuplets, slurs and ties right after their notes have changed. The methods work
 * through a mark on the item: RedoStems and RepairSlashNotes mark what needs work, and RepairBeams
 * handles the marked items, beams first, then tuplets and slurs, with the clocks last.
 * RebuildTuplets does the tuplets of one staff and voice for it. Marks must therefore be set
 * before RepairBeams is called, and the stems must have their final direction by then.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/RelinkTies.h"
#include "score/TVoiceRange.h"
#include "score/ScoreGlobals.h"
#include "app/TEngraverSettings.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CGroup.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
// The mark is the lowest bit of m_staffByte; the other bits belong to something else, and SetMark
// keeps them.
bool Marked (const CBarItem* bi) { return (bi->m_staffByte & 1) != 0; }
void SetMark (CBarItem* bi, bool b) { bi->m_staffByte = (uint8_t) (b ? (bi->m_staffByte | 1) : (bi->m_staffByte & ~1)); }

// Null is let through and ignored, so callers can pass the result of a lookup directly.
void AddOnce (std::vector<CBarItem*>& list, CBarItem* item)
{
    if (item != nullptr && std::find (list.begin(), list.end(), item) == list.end())
        list.push_back (item);
}
} // namespace

// A slur covers the note if it starts at or before it and ends at or after it, or in a later bar.
// The count includes slurs that were already in the list, so it can exceed the number of entries
// added.
int CTrkBar::CollectSlursOver (const CBarItem* note, std::vector<CBarItem*>& out)
{
    int n = 0;
    for (CScoreItem* it = nullptr; GetNextItemSV (it, SLUR_OBJ, TItemSV { note->GetStaff(), note->GetVoice() });)
    {
        auto* slur = static_cast<CBarItem*> (it);
        if (slur->m_slot <= note->m_slot && (CTieType::EndBarOf (slur) > 0 || CTieType::EndSlotOf (slur) >= note->m_slot))
        {
            AddOnce (out, slur);
            ++n;
        }
    }
    return n;
}

// Repairs the marked items of this bar. Marks are cleared as the items are dealt with.
void CTrkBar::RepairBeams (const TLayoutContext& lc, int flags, TBeamRepair options)
{
    CAutoBeam beamer;
    beamer.Init (lc, this, true, 0, false);
    beamer.m_bFlipping = options.flippingStems;
    int numSlurs = 0, numTuplets = 0;
    for (CScoreItem* it = nullptr; GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! Marked (bi))
            continue;
        switch (bi->GetStatus())
        {
            case BEAM_OBJ:
            {
                auto* beam = static_cast<CBeam*> (bi);
                SetMark (beam, false);
                int f = flags;
                // The request for placement is used up here and adds bit 1 for this beam alone:
                // flags of 2 become 3, and the next beam starts from 2 again.
                if ((beam->m_beamFlags & CBeam::kNeedsPlacement) != 0)
                {
                    beam->m_beamFlags = (uint16_t) (beam->m_beamFlags & ~CBeam::kNeedsPlacement);
                    f |= 1;
                }
                CBeam* next = beamer.RebuildBeam (beam, f);
                if (next == nullptr)
                    return; // the remaining marks stay for a later repair
                // Rebuilding may put another beam in place of this one, so the loop goes on from
                // the beam that was returned.
                it = next;
                break;
            }
            // Slurs and tuplets are only counted here and handled further down, once the beams
            // have settled; the counts spare a bar without them the extra loops.
            case SLUR_OBJ: ++numSlurs; break;
            case TUPLET_OBJ: ++numTuplets; break;
            case GROUP_OBJ:
            {
                // a horizontal bracket follows its notes' new places; no group changes side here
                auto* group = static_cast<CGroup*> (bi);
                if (group->m_type == CGroup::kHorizontalBracketKind)
                    group->Flip (this, 1);
                break;
            }
            default: break;
        }
    }

    for (CScoreItem* it = nullptr; GetNextNoteRestAll (it);)
    {
        auto* rh = static_cast<CRawHead*> (it);
        // A note can still say it is beamed after its beam has gone. The flag is dropped and the
        // heads are redone to suit.
        if (rh->HasBeam() && FindBeam (rh) == nullptr)
        {
            rh->SetBeamed (false);
            rh->RedoHeads();
        }
    }

    bool hadTuplets = false;
    if (numTuplets > 0)
    {
        // Each staff and voice is listed once, because RebuildTuplets handles all marked tuplets
        // of a stream in one call. The list is complete before the first call, which clears marks.
        std::vector<TItemSV> streams;
        for (CScoreItem* it = nullptr; GetNextItem (it, TUPLET_OBJ);)
            if (Marked (static_cast<CBarItem*> (it)))
            {
                hadTuplets = true;
                const TItemSV sv = static_cast<CBarItem*> (it)->GetItemSV();
                if (std::none_of (streams.begin(), streams.end(),
                                  [&] (const TItemSV& s) { return s.staff == sv.staff && s.voice == sv.voice; }))
                    streams.push_back (sv);
            }
        const int side = lc.engraver->tupletSide; // the score's own settings
        for (const TItemSV& sv : streams)
            RebuildTuplets (lc, sv, side);
    }

    if (numSlurs > 0)
    {
        const TItemPlace own = PlaceOf (ChainOf (*this), lc);
        for (CScoreItem* it = nullptr; GetNextItem (it, SLUR_OBJ);)
        {
            auto* slur = static_cast<CSlur*> (it);
            if (! Marked (slur))
                continue;
            SetMark (slur, false);
            const TItemSV sv = slur->GetItemSV();
            // Tolerance 0 asks for the note on the slur's own slot, so that a neighbour is not
            // taken for it.
            CBarItem* start = FindNoteAtSlot (sv, slur->m_slot, 0, false);
            if (start != nullptr)
                static_cast<CRawHead*> (start)->SetEndSlur (true);
            CBarItem* end = nullptr;
            // m_endBar counts from this bar, so the end note may lie in a later track bar; without
            // a score the slur is fitted with its start note at most.
            if (m_pScore != nullptr)
                if (CTrkBar* tb = m_pScore->GetTrkBar (m_track, m_number + slur->m_endBar))
                    if ((end = tb->FindNoteAtSlot (sv, slur->m_endSlot, 0, false)) != nullptr)
                        static_cast<CRawHead*> (end)->SetStartSlur (true);
            slur->FitToNotes (own, start != nullptr || end != nullptr, true);
        }
    }

    // The tuplets have written their ratios into the notes, so the clocks are worked out again,
    // once, after all streams are done.
    if (hadTuplets)
        RedoClocks (lc, nullptr, nullptr);
}

// Sets the stems of one staff by voice, then brings everything attached to them into line. In the
// tables 1 is up, 2 is down and 0 leaves the choice to the note. bUseTrackSetting puts the track's
// own direction ahead of the one found from the voices' heights.
void CTrkBar::RedoStems (const TLayoutContext& lc, int staff, bool bUseTrackSetting)
{
    CTrack* track = m_pScore != nullptr ? m_pScore->GetTrack (m_track) : nullptr;
    const TItemSV sv { staff, -1 };
    // two voices or more on the staff: the higher stems up, the lower down
    int shared[8] = {};
    {
        // measured on this staff's notes alone; the voices the track's setting asks for keep
        // the bar's record of its used voices
        uint8_t used[sizeof m_voiceUsed];
        std::memcpy (used, m_voiceUsed, sizeof used);
        TVoiceRange ranges;
        GetVoiceRanges (staff, &ranges, true);
        if (bUseTrackSetting)
            std::memcpy (m_voiceUsed, used, sizeof used);
        int hi = -1, lo = -1;
        // Voices between the highest and lowest stay at 0: averages of 5, 8 and 5 send voice 1 up
        // and voice 2 down and leave voice 0 free. With a single voice hi equals lo, and nothing
        // is shared.
        for (int v = 0; v < 8; ++v)
            if (ranges.voices[v].count > 0)
            {
                if (hi < 0 || ranges.voices[v].average > ranges.voices[hi].average)
                    hi = v;
                if (lo < 0 || ranges.voices[v].average <= ranges.voices[lo].average)
                    lo = v;
            }
        // equal averages: the first voice up, the last down
        if (hi >= 0 && lo >= 0 && hi != lo)
        {
            shared[hi] = 1;
            shared[lo] = 2;
        }
    }
    int dir[8] = {};
    if (bUseTrackSetting)
    {
        bool allMatch = true;
        for (int v = 0; v < 8; ++v)
        {
            dir[v] = track != nullptr ? track->GetStemDir (v) : 0;
            if (dir[v] == 0)
                dir[v] = shared[v]; // automatic: the voices part their stems
        }
        for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        {
            const auto* n = static_cast<CRawNote*> (it);
            const int d = dir[n->GetVoice()];
            // One note without a fixed direction is enough to go on, since its stem still has to
            // be worked out.
            if (d == 0 || (d == 1) != n->StemIsUp())
                allMatch = false;
        }
        if (allMatch)
            return;
    }
    else
    {
        // Without the track's setting, a staff with fewer than two voices in use has nothing to
        // part.
        if (std::all_of (std::begin (shared), std::end (shared), [] (int d) { return d == 0; }))
            return;
        std::copy (std::begin (shared), std::end (shared), dir);
    }

    std::vector<CBarItem*> attached;
    bool changed = false;
    for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
    {
        auto* n = static_cast<CRawNote*> (it);
        const bool wasUp = n->StemIsUp();
        n->SetStemDir (ChainOf (*this), dir[n->GetVoice()], true);
        // A note whose stem did not turn needs no repair of its attachments, unless a part of it
        // is selected.
        if (n->StemIsUp() == wasUp && ! n->IsPartSelected (ALL_PARTS))
            continue;
        changed = true;
        CollectSlursOver (n, attached);
        if (n->HasBeam())
            AddOnce (attached, FindBeam (n));
        // Notes under the same beam, slur or tuplet lead to the same item, which AddOnce keeps to
        // a single entry.
        AddOnce (attached, FindTuplet (n, false));
    }
    // Rests are placed after the loop over the notes, when all the stems have their new direction.
    if (changed)
        for (CScoreItem* it = nullptr; GetNextRestSV (it, sv);)
            PlaceRest (static_cast<CRest*> (it));
    for (CBarItem* item : attached)
        SetMark (item, true);

    for (CScoreItem* it = nullptr; GetNextItemSV (it, 0, sv);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        // Beams and tuplets count as tie types too, but they are left to RepairBeams, which finds
        // them by their marks.
        if (! bi->IsTieType() || bi->GetStatus() == TUPLET_OBJ || bi->GetStatus() == BEAM_OBJ)
            continue;
        auto* tt = static_cast<CTieType*> (bi);
        const int d = dir[bi->GetVoice()];
        // Curves go on the stem side of their voice: above when the stems are up, below when they
        // are down. One that is already there is not flipped, as a flip would take it away again.
        if ((d == 1 && ! tt->IsAbove()) || (d == 2 && tt->IsAbove()))
        {
            if (bi->GetStatus() == SLUR_OBJ)
                static_cast<CSlur*> (bi)->Flip (PlaceOf (ChainOf (*this), lc), false);
            else if (bi->GetStatus() == TIE_OBJ)
                static_cast<CTie*> (bi)->Flip (this);
            else
                bi->Flip (PlaceOf (ChainOf (*this), lc));
        }
    }

    // Works on the marks set above, so it has to follow them; the ties are aligned after it, once
    // beams and stems are settled.
    RepairBeams (lc, 3);
    for (CScoreItem* it = nullptr; GetNextNote (it, sv);)
        if (auto* n = static_cast<CRawNote*> (it); n->HasTieOut())
            static_cast<CNote*> (n)->AlignTies (*this, true);
}

// Brings beams, slurs and ties into line with rhythmic notes. The beams of all beamed notes are
// marked first, for the repair at the end.
void CTrkBar::RepairSlashNotes (const TLayoutContext& lc)
{
    for (CScoreItem* it = nullptr; GetNextNoteAll (it);)
        if (auto* n = static_cast<CRawHead*> (it); n->HasBeam())
            if (CBarItem* beam = FindBeam (n))
                SetMark (beam, true);

    for (CScoreItem* it = nullptr; GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (! bi->IsTieType() || bi->GetStatus() == TUPLET_OBJ || bi->GetStatus() == BEAM_OBJ)
            continue;
        int part = 0;
        // Also fills in the part the curve starts from, which is needed below for the head type
        // and for hiding.
        CRawNote* start = FindTieNote (bi, &part, true);
        if (start == nullptr)
            continue;
        auto* tt = static_cast<CTieType*> (bi);
        // Shown again first, so that a tie hidden while its note was rhythmic comes back when the
        // note is normal.
        tt->SetHidden (false);
        const CHead* h = start->GetHead (part);
        // Both must hold: the note is rhythmic and the head at this part has type 2 or 3.
        const bool rhythmic = start->IsRhythmic() && h != nullptr && (h->GetHeadType() == 2 || h->GetHeadType() == 3);
        tt->SetIsRhythmic (rhythmic);
        if (! rhythmic)
            continue;
        if (! tt->IsAbove())
        {
            if (bi->GetStatus() == SLUR_OBJ)
                static_cast<CSlur*> (bi)->Flip (PlaceOf (ChainOf (*this), lc), false);
            else if (bi->GetStatus() == TIE_OBJ)
                static_cast<CTie*> (bi)->Flip (this);
            else
                bi->Flip (PlaceOf (ChainOf (*this), lc));
        }
        // The heads of a rhythmic chord need just one tie between them: the one at part 0 stays
        // visible and those of the other parts are hidden.
        if (bi->GetStatus() == TIE_OBJ && part != 0)
            tt->SetHidden (true);
    }
    RepairBeams (lc, 1);
}

// Fits the marked tuplets of one staff and voice to the notes now inside them. Unmarked tuplets
// are not changed, but they still count when notes outside are looked for.
void CTrkBar::RebuildTuplets (const TLayoutContext& lc, TItemSV sv, int tupletSide)
{
    std::vector<CBarItem*> tuplets;
    for (CScoreItem* it = nullptr; GetNextItemSV (it, TUPLET_OBJ, sv);)
        tuplets.push_back (static_cast<CBarItem*> (it));

    for (CScoreItem* it = nullptr; GetNextNoteRest (it, sv);)
    {
        auto* rh = static_cast<CRawHead*> (it);
        if (rh->HasBeam())
            continue;
        const bool inside = std::any_of (tuplets.begin(), tuplets.end(), [&] (const CBarItem* t) {
            return rh->m_slot >= t->m_slot && rh->m_slot <= CTieType::EndSlotOf (t);
        });
        // A note or rest in no tuplet must not keep an old ratio. Beamed ones were passed over
        // above and keep theirs.
        if (! inside)
            rh->m_tupletTop = rh->m_tupletBot = 0;
    }

    std::vector<CTuplet*> marked;
    for (CBarItem* t : tuplets)
        if (Marked (t))
        {
            SetMark (t, false);
            marked.push_back (static_cast<CTuplet*> (t));
        }
    for (CTuplet* t : marked)
    {
        // only the mark: the tuplet's own Delete would clear its notes' ratios
        t->m_flags |= CBarItem::kDeleted;
        int end = t->m_endSlot;
        if (t->m_endBar > 0)
        {
            // A tuplet that ran into a later bar now closes in this one: an end slot of 100
            // becomes 1124, past the bar's 1024 slots, so the notes up to the bar's end are taken
            // in.
            end += 1024;
            t->m_endBar = 0;
        }
        bool first = true;
        // Kept apart, because t->m_slot is moved to the first note while the loop is still
        // comparing with the old start.
        const int from = t->m_slot;
        for (CScoreItem* it = nullptr; GetNextNoteRest (it, sv);)
        {
            auto* s = static_cast<CRawHead*> (it);
            // grace notes take no part in a tuplet
            if (s->m_slot < from || s->m_slot > end || s->IsGrace())
                continue;
            t->m_flags &= (uint8_t) ~CBarItem::kDeleted;
            s->SetValueFlag (CRawHead::kTuplet, true);
            s->m_tupletTop = t->m_tupletTop;
            s->m_tupletBot = t->m_tupletBot;
            // The tuplet shrinks to its notes: the start goes to the first one, and the end
            // follows each further one until the last.
            if (first)
                t->m_slot = s->m_slot;
            first = false;
            t->m_endSlot = s->m_slot;
        }
        if (! t->IsDeleted())
            t->FitToNotes (PlaceOf (ChainOf (*this), lc), tupletSide);
    }
}

// Beams one staff and voice from fromClock on; the 32767 leaves the other end open.
void CTrkBar::AutoBeam (const TLayoutContext& lc, TItemSV sv, int fromClock)
{
    CAutoBeam beamer;
    beamer.Init (lc, this, true, 0, false);
    beamer.BeamVoice (m_track, sv, fromClock, 32767);
}

// Joins ties and the other curves to their notes again by looking the notes up at the curve's own
// slots.
void CTrkBar::RelinkTieNotes()
{
    // ties join the head of their pitch, not head 0
    RelinkTies (*this);
    for (CScoreItem* it = nullptr; GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        // Ties were dealt with by RelinkTies. The curves left here take the head at part 0.
        CTieType* tt = bi->IsTieType() && bi->GetStatus() != TIE_OBJ ? CTieType::From (bi) : nullptr;
        if (tt == nullptr)
            continue;
        const TItemSV sv = bi->GetItemSV();
        // Each end is looked up by itself on its exact slot; where no note is found, that end is
        // left as it was.
        if (CBarItem* start = FindNoteAtSlot (sv, bi->m_slot, 0, false))
            tt->SetNoteEnd (static_cast<CRawHead*> (start), true, 0);
        if (m_pScore != nullptr)
            if (CTrkBar* tb = m_pScore->GetTrkBar (m_track, m_number + tt->m_endBar))
                if (CBarItem* end = tb->FindNoteAtSlot (sv, tt->m_endSlot, 0, false))
                    tt->SetNoteStart (static_cast<CRawHead*> (end), true, 0);
    }
}
