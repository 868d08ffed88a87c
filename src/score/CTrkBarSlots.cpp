#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include <cstring>
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "libraries/TNoteSpacing.h"
#include "items/CClef.h"
#include "items/CTieType.h"
#include "items/TMark.h"
#include "app/Helpers.h"
#include "score/BeamFinder.h"
#include "score/PlacedBySlot.h"
#include "score/ReusedScratch.h"
#include "score/ScoreGlobals.h"

namespace
{
constexpr int kMaxRemaps = 256;
constexpr int kMaxAttached = 1204;
constexpr uint8_t kCollisionMark = 0x20; // in the note's link byte, only during a slot pass

void SetClefHOffset (CBarItem* clef, int16_t v) { static_cast<CClef*> (clef)->SetHOffset (v); }

int ToScreen (int v, int screenSpacing) { return (v * screenSpacing + 50) / 100; }

struct TSlotRemap
{
    bool isGrace;
    int oldSlot;
    int newSlot;
    int voice;
};

int Remap (const TSlotRemap* list, int n, int slot, int voice, bool grace)
{
    for (int i = 0; i < n; ++i)
        if (list[i].oldSlot == slot && list[i].voice == voice && list[i].isGrace == grace)
            return list[i].newSlot;
    for (int i = 0; i < n; ++i)
        if (list[i].oldSlot == slot && list[i].isGrace == grace)
            return list[i].newSlot;
    return slot;
}

bool IsTieKind (int st)
{
    return st == TIE_OBJ || st == TUPLET_OBJ || st == GLISSANDO_OBJ || (st >= BEND_OBJ && st <= GROUP_OBJ);
}

// An item that follows a note: where it sits (its track bar) and whether the note is a grace.
struct TAttached
{
    CBarItem* item;
    CTrkBar* tb;
    bool grace;
    CBarItem* note; // the note or rest that took it
};

struct TAttachedList
{
    TAttached items[kMaxAttached];
    int count = 0;
    void Add (CBarItem* i, CTrkBar* tb, bool grace, CBarItem* note)
    {
        for (int k = 0; k < count; ++k)
            if (items[k].item == i)
                return;
        if (count < kMaxAttached)
            items[count++] = { i, tb, grace, note };
    }
};

// Syllables and dynamics hang on the note of their clock at their slot before the pass, and
// take its new slot: the walk may already have moved them onto the old slot of a later note,
// whose remap would carry them on to that note.
bool FollowsItsNote (int status) { return status == LYRIC_OBJ || status == DYNAMIC_OBJ; }

// The items a note or rest of the track bar may carry along, listed once for a slot pass
// instead of walking the whole track bar and the one before for every note: the live tie
// kinds, lyrics, dynamics and hairpins of the track bar, and the live tie kinds of both.
// Their kinds and live state do not change during the pass (their slots do: those are read
// when a note asks), nor does the buffer that holds them move.
struct TAttachCandidates
{
    CTrkBar* prev = nullptr;
    std::vector<CBarItem*> here;     // every kind CollectAttached takes from this track bar
    std::vector<int16_t> hereSlots;  // their slots before the pass
    std::vector<CBarItem*> hereTies; // the tie kinds among them
    std::vector<CBarItem*> prevTies; // tie kinds of the track bar before
    std::vector<CBarItem*> beams;    // live beams of this track bar
    // the trills of notes of both whose lines end in this track bar, with their notes' streams
    std::vector<std::pair<TMark*, TItemSV>> trillEnds;

    void Fill (CTrkBar* tb)
    {
        here.clear();
        hereSlots.clear();
        hereTies.clear();
        prevTies.clear();
        beams.clear();
        trillEnds.clear();
        prev = tb->GetPrevTrkBar();
        const auto trills = [this] (CBarItem* bi, int endBar) {
            if (! bi->IsNote())
                return;
            auto* n = static_cast<CRawNote*> (bi);
            for (int i = 0; i < n->GetNumMarks(); ++i)
                if (TMark* m = n->GetMark (i); m != nullptr && ! m->IsDeleted() && m->IsTrill() && m->HasSection() && m->trill.endBar == endBar)
                    trillEnds.push_back ({ m, n->GetItemSV() });
        };
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* bi = static_cast<CBarItem*> (it);
            trills (bi, 0);
            const int st = bi->GetStatus();
            const bool tie = IsTieKind (st);
            if (tie || st == LYRIC_OBJ || st == DYNAMIC_OBJ || st == HAIRPIN_OBJ)
            {
                here.push_back (bi);
                hereSlots.push_back (bi->m_slot);
            }
            if (tie)
                hereTies.push_back (bi);
            if (bi->IsBeam())
                beams.push_back (bi);
        }
        if (prev != nullptr)
            for (CScoreItem* it = nullptr; prev->GetNextItem (it, 0);)
            {
                if (IsTieKind (it->GetStatus()))
                    prevTies.push_back (static_cast<CBarItem*> (it));
                trills (static_cast<CBarItem*> (it), 1);
            }
    }
};

// Where a trill's line ended among the notes and rests of its stream before the slot pass: at
// one of them (the end follows it; another stream's at that slot when its own has none there),
// else between the nearest two, or a measure's end (it keeps its place between them).
struct TTrillEnd
{
    TMark* mark;
    CBarItem* at;
    CBarItem* before;
    CBarItem* after;
    int beforeSlot, afterSlot;
};

TTrillEnd FindTrillEnd (CTrkBar& tb, TMark* mark, TItemSV sv)
{
    TTrillEnd e { mark, nullptr, nullptr, nullptr, 0, 1024 };
    const int end = mark->trill.endSlot;
    CBarItem* other = nullptr;
    for (CScoreItem* it = nullptr; tb.GetNextNoteRestAll (it);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->IsGrace())
            continue;
        if (! sv.Match (bi))
        {
            if (other == nullptr && bi->m_slot == end)
                other = bi;
            continue;
        }
        if (bi->m_slot == end && e.at == nullptr)
            e.at = bi;
        else if (bi->m_slot < end && (e.before == nullptr || bi->m_slot > e.beforeSlot))
            e.before = bi, e.beforeSlot = bi->m_slot;
        else if (bi->m_slot > end && (e.after == nullptr || bi->m_slot < e.afterSlot))
            e.after = bi, e.afterSlot = bi->m_slot;
    }
    if (e.at == nullptr)
        e.at = other;
    return e;
}

void FollowTrillEnd (const TTrillEnd& e)
{
    int16_t& end = e.mark->trill.endSlot;
    if (e.at != nullptr)
    {
        end = e.at->m_slot;
        return;
    }
    if (end >= 1024)
        return;
    const int fromOld = e.before != nullptr ? e.beforeSlot : 0, fromNew = e.before != nullptr ? e.before->m_slot : 0;
    const int toOld = e.after != nullptr ? e.afterSlot : 1024, toNew = e.after != nullptr ? e.after->m_slot : 1024;
    if (toOld > fromOld)
        end = (int16_t) std::clamp (fromNew + MulDiv (end - fromOld, toNew - fromNew, toOld - fromOld), 0, 1023);
}

// The items hanging on a note or rest, found by position before anything moves: those of its
// stream starting at its slot in this bar, and the spanners of its stream ending at its slot
// that start in this bar or the one before. Answers the note's beam (null without one).
CBarItem* CollectAttached (CTrkBar* tb, CBarItem* note, const TAttachCandidates& candidates, TAttachedList& list)
{
    const TItemSV sv { note->GetStaff(), note->GetVoice() };
    const bool grace = note->IsGrace();
    CBarItem* beam = nullptr;
    if (AsHead (note)->HasBeam())
    {
        CTrkBar* where = nullptr;
        beam = FindBeamAmong (*tb, note, candidates.beams, &where);
        if (beam != nullptr)
            list.Add (beam, where, grace, note);
    }
    for (size_t k = 0; k < candidates.here.size(); ++k)
    {
        CBarItem* bi = candidates.here[k];
        const bool own = FollowsItsNote (bi->GetStatus());
        if (sv.Match (bi) && (own ? candidates.hereSlots[k] == note->m_slot && bi->m_clock == note->m_clock : bi->m_slot == note->m_slot))
            list.Add (bi, tb, grace, note);
    }
    auto endingHere = [&] (CTrkBar* from, const std::vector<CBarItem*>& ties) {
        for (CBarItem* bi : ties)
            if (sv.Match (bi) && from->m_number + CTieType::EndBarOf (bi) == tb->m_number && CTieType::EndSlotOf (bi) == note->m_slot)
                list.Add (bi, from, grace, note);
    };
    endingHere (tb, candidates.hereTies);
    if (candidates.prev != nullptr)
        endingHere (candidates.prev, candidates.prevTies);
    return beam;
}

void ApplyRemaps (CTrkBar* tb, const TAttachedList& list, const TSlotRemap* remaps, int n)
{
    for (int k = 0; k < list.count; ++k)
    {
        const TAttached& a = list.items[k];
        CBarItem* i = a.item;
        const int st = i->GetStatus();
        const int voice = i->GetVoice();
        if (st == BEAM_OBJ)
        {
            // every segment end in this bar follows its note; the beam's slot follows segment 0
            auto* beam = static_cast<CBeam*> (i);
            for (int s = 0; s < beam->m_numSegments; ++s)
            {
                TBeamSegment* seg = beam->GetSegment (s);
                if (a.tb->m_number + seg->startBar == tb->m_number)
                    seg->startSlot = (int16_t) Remap (remaps, n, seg->startSlot, voice, a.grace);
                if (a.tb->m_number + seg->endBar == tb->m_number)
                    seg->endSlot = (int16_t) Remap (remaps, n, seg->endSlot, voice, a.grace);
            }
            beam->SetSlot (beam->GetSegment (0)->startSlot);
        }
        else if (IsTieKind (st))
        {
            if (a.tb == tb)
                i->ChangeSlot (a.tb, Remap (remaps, n, i->m_slot, voice, a.grace));
            if (a.tb->m_number + CTieType::EndBarOf (i) == tb->m_number)
            {
                int end = Remap (remaps, n, CTieType::EndSlotOf (i), voice, false);
                if (a.grace)
                    end = Remap (remaps, n, end, voice, true);
                CTieType::From (i)->m_endSlot = (int16_t) end;
            }
        }
        else if (FollowsItsNote (st))
            i->ChangeSlot (a.tb, a.note->m_slot);
        else if (st == HAIRPIN_OBJ && ! a.grace && a.tb == tb)
            i->ChangeSlot (a.tb, Remap (remaps, n, i->m_slot, voice, false));
    }
}

// Largest accidental width of a note's heads, and whether a head stands left of the stem.
int FrontRoom (const TEngraverSettings& engraver, const CBarItem* main)
{
    if (! main->IsNote())
        return 0;
    const auto* n = static_cast<const CRawNote*> (main);
    int acc = 0;
    bool left = false;
    for (int k = 0; k < n->GetNumParts(); ++k)
    {
        acc = std::max (acc, n->GetAccidentalWidth (engraver, k));
        left = left || n->GetHead (k)->GetHOffset() < 0;
    }
    return acc + (left ? 100 : 0);
}

int GraceAccidentals (const TEngraverSettings& engraver, const CRawNote* g)
{
    int acc = 0;
    for (int k = 0; k < g->GetNumParts(); ++k)
        acc = std::max (acc, g->GetAccidentalWidth (engraver, k));
    return acc;
}

bool LongValue (const CRawNote* n) { return n->GetNoteIndex() <= 2; }
bool StemLess (const CRawNote* n) { return n->GetNoteIndex() <= 1; }
int FirstPos (const CRawNote* n) { const CHead* h = n->GetHead (0); return h != nullptr ? h->sPos : 0; }
bool ShowsAcc (const CRawNote* n) { const CHead* h = n->GetHead (0); return h != nullptr && h->ShowsAccidental(); }

// Two notes of different voices on one slot and staff a second or unison apart share the
// place: the stem-down note's head moves right of the stem and dots make room.
void ResolveCollision (CRawNote* q, CRawNote* r)
{
    const bool sameKind = (LongValue (q) && LongValue (r)) || (q->GetNoteIndex() >= 3 && r->GetNoteIndex() >= 3);
    if ((q->StemIsUp() && q->GetNumParts() > 0) || (r->StemIsUp() && r->GetNumParts() > 0))
    {
        if ((q->m_linkByte & kCollisionMark) != 0)
            q->RedoHeads();
        if ((r->m_linkByte & kCollisionMark) != 0)
            r->RedoHeads();
    }
    const int qPos = FirstPos (q), rPos = FirstPos (r);
    const bool qUp = StemLess (q) ? qPos >= rPos : q->StemIsUp();
    const bool rUp = StemLess (r) ? rPos >= qPos : r->StemIsUp();
    const int dist = std::abs (qPos - rPos);
    bool adjusted = false;
    if (qUp != rUp && (dist == 1 || (dist == 0 && ! sameKind)))
    {
        CRawNote* down = qUp ? r : q;
        CRawNote* up = qUp ? q : r;
        if (ShowsAcc (down))
            down->GetHead (0)->accOffset = ShowsAcc (up) ? 49 : 25;
        if (qUp)
        {
            if (q->GetNumDots() > 0 && r->GetNumDots() == 0)
                q->m_shapeByte |= CRawNote::kShiftRight;
            else
            {
                q->SetValueFlag (CRawHead::kShiftDotsRight, true);
                if (CHead* h = r->GetHead (0))
                {
                    h->SetHOffset (1);
                    if ((h->sPos & 1) == 0 && h->sPos >= -4 && h->sPos <= 4)
                        h->SetDotVOffset (-1);
                }
                adjusted = true;
            }
        }
        else
        {
            r->SetValueFlag (CRawHead::kShiftDotsRight, true);
            if (CHead* h = q->GetHead (0))
            {
                h->SetHOffset (1);
                if ((h->sPos & 1) == 0)
                    h->SetDotVOffset (-1);
            }
            adjusted = true;
        }
    }
    if (q->HasValueFlag (CRawHead::kShiftDotsRight) || r->HasValueFlag (CRawHead::kShiftDotsRight))
    {
        q->m_linkByte |= kCollisionMark;
        r->m_linkByte |= kCollisionMark;
        if (! q->IsShiftRight())
            q->SetValueFlag (CRawHead::kShiftDotsRight, true);
        if (! r->IsShiftRight() && (q->GetNumDots() > 0 || adjusted))
            r->SetValueFlag (CRawHead::kShiftDotsRight, true);
    }
}
} // namespace

namespace
{
// What one slot pass works in, kept between passes (see TReusedScratch).
struct TSlotPassRoom
{
    std::vector<std::pair<CBarItem*, CBarItem*>> slurStarts, slurEnds, tieStarts;
    std::vector<CRawNote*> collisions;
    std::vector<TTrillEnd> trillEnds;
    TAttachedList attached;
    TAttachCandidates candidates;
};
} // namespace

void CTrkBar::RedoSlots (int fromClock, int toClock)
{
    const TRecordChain chain = ChainOf (*this);
    CBar* bar = chain.bar;
    if (bar == nullptr || HoldsNoItems())
        return;
    const TEngraverSettings& engraver = chain.score->m_engraver;
    const int16_t savedActual = bar->m_actualClocks;
    bar->m_actualClocks = (int16_t) bar->GetTotalClocks();
    const int full = bar->m_meter.barClocks;
    CTrack* track = chain.track;
    int staves = track != nullptr ? track->GetNumStaves() : 1;
    if (m_ossiaAbove > 0 || m_ossiaBelow > 0)
        staves = 8;
    const int screenSpacing = bar->GetLine() != nullptr ? bar->GetLine()->GetScreenMaxSpacing() : 0;
    TNoteSpacing spacing;
    SetDefaultNoteSpacing (spacing);
    if (m_pScore != nullptr)
        m_pScore->GetNoteSpacingTable (&spacing);

    // slurs follow their notes: found before anything moves
    TReusedScratch<TSlotPassRoom> room;
    auto& slurStarts = room->slurStarts;
    auto& slurEnds = room->slurEnds;
    auto& tieStarts = room->tieStarts;
    auto& collisions = room->collisions;
    slurStarts.clear();
    slurEnds.clear();
    tieStarts.clear();
    collisions.clear();
    for (CScoreItem* it = nullptr; GetNextItem (it, NOTE_OBJ);)
    {
        auto* n = static_cast<CRawNote*> (it);
        if (n->HasEndSlur())
            if (CBarItem* sl = FindSpannerStartingAt (n, SLUR_OBJ))
                slurStarts.push_back ({ sl, n });
        if (n->HasStartSlur())
            if (CBarItem* sl = FindSpannerEndingAt (n, SLUR_OBJ, true))
                slurEnds.push_back ({ sl, n });
    }

    // so do ties: a note set aside under a beam from the other staff leaves its clock's slot,
    // and its tie goes with it (found by clock and pitch: before the first pass every slot is 0)
    for (CScoreItem* it = nullptr; GetNextItem (it, TIE_OBJ);)
    {
        auto* tie = static_cast<CBarItem*> (it);
        const CTieType* t = CTieType::From (tie);
        if (t == nullptr)
            continue;
        const TItemSV sv { tie->GetStaff(), tie->GetVoice() };
        for (CScoreItem* n = nullptr; GetNextItem (n, NOTE_OBJ);)
        {
            auto* note = static_cast<CRawNote*> (n);
            if (! sv.Match (note) || note->IsGrace() || note->m_clock != tie->m_clock || note->m_slot != tie->m_slot)
                continue;
            bool ties = false;
            for (int k = 0; k < note->GetNumParts() && ! ties; ++k)
                ties = note->GetHead (k)->pitch == t->GetPitch() && note->GetHead (k)->Has (CHead::kTieOut);
            if (ties)
            {
                tieStarts.push_back ({ tie, note });
                break;
            }
        }
    }

    // its thousand entries are not zeroed: only the first `count` are read
    TAttachedList* const attached = &room->attached;
    TAttachCandidates& candidates = room->candidates;
    candidates.Fill (this);
    // trill lines ending here follow the notes they end at
    auto& trillEnds = room->trillEnds;
    trillEnds.clear();
    for (const auto& [mark, sv] : candidates.trillEnds)
        trillEnds.push_back (FindTrillEnd (*this, mark, sv));
    TSlotRemap remaps[kMaxRemaps];
    for (int staff = 0; staff < staves; ++staff)
    {
        bool voiceUsed[8] = { true };
        int mainCount = 0;
        for (int voice = 0; voice < 8; ++voice)
        {
            if (! voiceUsed[voice])
                continue;
            attached->count = 0;
            int numRemaps = 0;
            CBarItem* graces[kMaxGraces];
            int numGraces = 0;
            CBarItem* lastNote = nullptr;
            int lastMainSlot = -1;
            CScoreItem* it = nullptr;
            while (GetNextItem (it, 0))
            {
                auto* item = static_cast<CBarItem*> (it);
                // MIDI data keeps its two bytes in the slot field
                if (item->m_clock < fromClock || item->m_clock > toClock || item->IsData())
                    continue;
                voiceUsed[item->GetVoice()] = true;
                const int status = it->GetStatus();
                if (status == CLEF_OBJ)
                {
                    if (item->m_clock == 0 && (lastNote == nullptr || lastNote->GetStaff() != item->GetStaff()))
                        continue;
                    const int s = bar->ClockToSlot (item->m_clock, false);
                    if (item->m_clock >= full)
                        item->m_slot = 1023;
                    else if (item->m_slot <= 1023)
                        item->m_slot = (int16_t) std::min (s, 1023);
                    if (item->m_clock < full - 1)
                        SetClefHOffset (item, -100);
                    continue;
                }
                if (item->GetStaff() != staff || item->GetVoice() != voice)
                    continue;
                CBarItem* beam = nullptr; // the note's, found once
                if (item->IsNoteOrRest())
                    beam = CollectAttached (this, item, candidates, *attached);
                if (item->IsNote() && item->IsGrace())
                {
                    if (numGraces < kMaxGraces)
                        graces[numGraces++] = item;
                    lastNote = item;
                    continue;
                }
                int s = bar->ClockToSlot (item->m_clock, false);
                if (item->IsNote())
                {
                    auto* note = static_cast<CRawNote*> (item);
                    note->m_shapeByte &= (uint8_t) ~CRawNote::kShiftRight;
                    collisions.push_back (note);
                    // under a beam of another staff the note stands a staff space aside
                    if (beam != nullptr && note->GetHead (0) != nullptr && chain.staff != nullptr)
                    {
                        const int headStaff = note->GetHead (0)->GetStaff();
                        if (beam->GetStartStaff() != headStaff)
                        {
                            const int space = (int) chain.staff->GetSpaceSize (chain.score, headStaff);
                            const int x = bar->SlotToX (s, chain.staff) + (beam->GetStartStaff() < headStaff ? -space : space);
                            s = bar->XToSlot (x, false, chain.staff);
                        }
                    }
                }
                if (item->IsNoteOrRest() && numGraces > 0)
                {
                    // graces stand in front of the main note or rest, nearest first
                    const bool slurFrom = item->IsNote() && static_cast<CRawNote*> (item)->HasEndSlur();
                    int x = bar->SlotToX (s, chain.staff) - ToScreen (FrontRoom (engraver, item), screenSpacing);
                    for (int g = numGraces - 1; g >= 0; --g)
                    {
                        auto* gr = static_cast<CRawNote*> (graces[g]);
                        const int scale = gr->GetScalePct() != 0 ? gr->GetScalePct() : 100;
                        const int w = 125 * scale / 100;
                        int v = w;
                        if (! gr->HasBeam() && gr->StemIsUp() && gr->GetNoteIndex() >= 4)
                            v = w + (int) (0.75 * w);
                        if (slurFrom)
                            v += w / 2;
                        if (g == numGraces - 1)
                            v += std::max (spacing.graceSpaceAround, spacing.graceSpaceAfter);
                        x -= ToScreen (v, screenSpacing);
                        int slot = s;
                        if (bar->SlotToX (s, chain.staff) > x)
                        {
                            while (slot > -128 && bar->SlotToX (slot, chain.staff) > x)
                                --slot;
                            slot -= 1;
                        }
                        // a measure too narrow for them still keeps them after the note before
                        // them: the clocks are read from the order of the slots
                        const int after = lastMainSlot + 1 + g;
                        if (lastMainSlot >= 0 && slot < after && after < s)
                            slot = after;
                        if (numRemaps < kMaxRemaps)
                            remaps[numRemaps++] = { true, gr->m_slot, slot, voice };
                        gr->SetSlot (slot); // its spanners follow in ApplyRemaps
                        x -= ToScreen (spacing.graceSpaceAround + GraceAccidentals (engraver, gr), screenSpacing);
                    }
                    numGraces = 0;
                }
                if (item->IsNoteOrRest())
                {
                    lastMainSlot = s;
                    lastNote = item->IsNote() ? item : nullptr;
                    ++mainCount;
                    if (numRemaps < kMaxRemaps)
                        remaps[numRemaps++] = { false, item->m_slot, s, voice };
                }
                // clock 0 cannot say where before the first beat an item placed by slot stands
                else if (item->m_clock <= 0 && item->m_slot < s && IsPlacedBySlot (status))
                    continue;
                item->SetSlot (s);
            }
            // graces after the last note stand between it and the bar line, in their order
            // (without one, behind the first of them)
            for (int j = 0; j < numGraces; ++j)
                if (lastMainSlot >= 0)
                    graces[j]->SetSlot ((int16_t) (lastMainSlot + (1023 - lastMainSlot) * (j + 1) / (numGraces + 1)));
                else if (j > 0)
                    graces[j]->SetSlot (graces[0]->m_slot + 64 * j);
            ApplyRemaps (this, *attached, remaps, numRemaps);
        }

        CScoreItem* it = nullptr;
        while (GetNextItem (it, GUITARFRAME_OBJ))
        {
            auto* f = static_cast<CBarItem*> (it);
            f->SetSlot (bar->ClockToSlot (f->m_clock, true));
        }
        if (mainCount == 1)
        {
            CScoreItem* first = nullptr;
            if (GetNextNoteRestAll (first) && first->IsRest())
            {
                auto* r = static_cast<CBarItem*> (first);
                if (r->GetStaff() == staff && AsHead (r)->GetNoteIndex() <= 1)
                    r->SetSlot (477);
            }
        }
    }
    for (size_t i = 0; i < collisions.size(); ++i)
        for (size_t j = i + 1; j < collisions.size(); ++j)
        {
            CRawNote* q = collisions[i];
            CRawNote* r = collisions[j];
            if (q->m_slot == r->m_slot && q->GetPartStaff (0) == r->GetPartStaff (0))
                ResolveCollision (q, r);
        }
    for (CRawNote* n : collisions)
        n->m_linkByte &= (uint8_t) ~kCollisionMark;
    for (auto& [slur, note] : slurStarts)
        slur->ChangeSlot (this, note->m_slot);
    for (auto& [slur, note] : slurEnds)
        if (CTieType* t = CTieType::From (slur))
            t->m_endSlot = note->m_slot;
    for (auto& [tie, note] : tieStarts)
        tie->ChangeSlot (this, note->m_slot);
    for (const TTrillEnd& e : trillEnds)
        FollowTrillEnd (e);
    bar->m_actualClocks = savedActual;
    SortItems();
}
