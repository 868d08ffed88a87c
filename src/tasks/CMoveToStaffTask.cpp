/*
 * Moves the selected notes one staff up or down in up to three walks over each track. Phase 0
 * surveys the target staff for overlaps and used voices; CruiseTrack then picks a free voice if
 * one is needed. Phase 1 runs only with such a voice and moves the heads, after which phase 2
 * gives them that voice; without one, phase 2 merges or places the notes through Place.
 * CruiseTrkBar feeds DoItem one note at a time and then repairs the streams that DoItem gathered
 * in m_streams.
 */
#include "tasks/CMoveToStaffTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <new>
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/CSelect.h"
#include "score/TRecordChain.h"

namespace
{
// Counts down in SplitChord: 2 lets two splits pass and fails the third, which leaves -1, so just
// one split fails.
int gSplitsBeforeFailure = -1;

// The walk's own mark on the notes still to visit in phases 1 and 2 (bit 2 of the item flags).
bool IsToVisit (const CScoreItem* item) { return (static_cast<const CBarItem*> (item)->m_flags & CBarItem::kPartMark) != 0; }
void SetToVisit (CScoreItem* item, bool b)
{
    auto* bi = static_cast<CBarItem*> (item);
    bi->m_flags = (uint8_t) (b ? (bi->m_flags | CBarItem::kPartMark) : (bi->m_flags & ~CBarItem::kPartMark));
}
} // namespace

void CMoveToStaffTask::FailSplitAfter (int splits) { gSplitsBeforeFailure = splits; }

void CMoveToStaffTask::Execute()
{
    m_streams.reserve (128);
    m_bAny = false;
    CCruise::Execute();
    if (! m_bAny)
        SetUndoable (false); // no note had a staff to go to
    if (CSelect* sel = m_pScore != nullptr ? m_pScore->GetSelection() : nullptr)
        sel->DeselectAll (gArtist);
}

// Keeps one entry for each staff and voice, so that the repairs in CruiseTrkBar don't run twice
// for a stream.
void CMoveToStaffTask::AddUniqueSV (TItemSV sv)
{
    for (const TItemSV& s : m_streams)
        if (s.staff == sv.staff && s.voice == sv.voice)
            return;
    try
    {
        m_streams.push_back (sv);
    }
    catch (const std::bad_alloc&)
    {
        throw kErrOutOfMemory;
    }
}

void CMoveToStaffTask::CruiseTrack()
{
    m_bOverlap = false;
    // The selection has to last through all the walks, since each of them tests it again; Execute
    // clears it at the end.
    SetAutoDeselect (false);
    m_phase = 0;
    std::fill (std::begin (m_targetVoicesUsed), std::end (m_targetVoicesUsed), false);
    CCruise::CruiseTrack();
    m_targetVoice = -1;
    if (m_bOverlap)
    {
        // With voices 0 and 1 used this picks 2. If all eight are used it stays -1, phase 1 is
        // skipped and phase 2 merges or places the notes.
        for (int v = 0; v < 8 && m_targetVoice < 0; ++v)
            if (! m_targetVoicesUsed[v])
                m_targetVoice = v;
        if (m_targetVoice >= 0)
        {
            m_phase = 1;
            CCruise::CruiseTrack();
        }
    }
    m_phase = 2;
    CCruise::CruiseTrack();
}

void CMoveToStaffTask::CruiseTrkBar()
{
    // each track bar repairs the streams its own notes left and entered
    m_streams.clear();
    SetChanged (false);
    if (m_phase == 0)
    {
        CCruise::CruiseTrkBar(); // the survey changes nothing
        return;
    }
    // A moved note stands on another staff afterwards, where a staff pass would meet it again:
    // each selected note of the active voices is visited once, in record order.
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, 0);)
        SetToVisit (it, it->IsSelected() && static_cast<CBarItem*> (it)->IsAnyNote() && m_pScore->IsItemActive (it));
    // The search starts from the top each time because DoItem can split or grow records, which
    // moves the ones behind them and makes a kept pointer useless.
    for (;;)
    {
        CScoreItem* next = nullptr;
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, 0);)
            if (IsToVisit (it))
            {
                next = it;
                break;
            }
        if (next == nullptr)
            break;
        // Cleared before DoItem, which may return early; a mark left standing would keep this loop
        // running for ever.
        SetToVisit (next, false);
        m_pCurItem = next;
        AddItemRect (next, m_pTrkBar);
        DoItem();
    }
    if (! m_bChanged)
        return;
    // After phase 1 the notes still have their old voices, so the full repair waits until phase 2
    // has finished; only the beams are repaired in between.
    if (m_phase == 2)
    {
        for (const TItemSV& sv : m_streams)
            m_pTrkBar->RedoStems (ProgramLayoutContext (m_pTrkBar->m_pScore), sv.staff, false);
        for (const TItemSV& sv : m_streams)
            m_pTrkBar->FillGaps (ProgramLayoutContext (m_pTrkBar->m_pScore), sv, 0x7fff, false, false, 0x7fff);
        m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
        m_pTrkBar->RedoSlots (-1, 32767);
        for (const TItemSV& sv : m_streams)
            m_pTrkBar->AutoBeam (ProgramLayoutContext (m_pTrkBar->m_pScore), sv, 0);
        m_pTrkBar->PackItems();
    }
    m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 0);
    AddTrkBarRect (m_pTrkBar);
}

// Compares each selected head with the notes on the target staff. A single overlap sets m_bOverlap
// for the whole track, and the voices of those notes count as used even when the notes are
// selected themselves.
void CMoveToStaffTask::Survey (CRawNote* note, int target)
{
    const int c = note->GetClock();
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextAnyNote (it);)
    {
        auto* other = static_cast<CRawNote*> (it);
        if (other == note || other->IsDeleted() || other->GetStaff() != target)
            continue;
        m_targetVoicesUsed[other->GetVoice() & 7] = true;
        const int co = other->GetClock(), lo = (int) other->GetDuration();
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            if (! note->GetHead (i)->IsSelected())
                continue;
            const int lh = note->GetPartDuration (i);
            // A head from 0 to 480 overlaps a note from 240 to 480. When both start at 0, a head
            // of 480 against 480 does not (960 > 1440 fails), but a head of 960 does (1920 >
            // 1440).
            bool overlap = c + lh > co && c < co + lo && lh > 0 && lo > 0;
            // a note at the same clock overlaps only when it lasts well past the other's end
            if (overlap && c == co)
                overlap = 2 * (c + lh) > 3 * (c + lo);
            m_bOverlap = m_bOverlap || overlap;
        }
    }
}

CRawNote* CMoveToStaffTask::SplitChord (CRawNote* note)
{
    bool all = true;
    for (int i = 0; i < note->GetNumParts(); ++i)
        all = all && note->GetHead (i)->IsSelected();
    if (all)
        return note;
    // a split that cannot be made throws before anything was changed
    const bool noRoom = gSplitsBeforeFailure >= 0 && gSplitsBeforeFailure-- == 0;
    auto* first = noRoom ? nullptr : static_cast<CRawNote*> (m_pTrkBar->DuplicateItem (note));
    if (first == nullptr)
        throw kErrOutOfMemory;
    // The copy lies directly behind the first record; its address is worked out while the first
    // still has its full length.
    auto* second = reinterpret_cast<CRawNote*> (first->Bytes() + first->GetLength());
    // Backwards, because deleting a part moves the ones above it down.
    for (int i = first->GetNumParts() - 1; i >= 0; --i)
        if (first->GetHead (i)->IsSelected())
            first->DeletePart (m_pTrkBar, i);
    if (! m_bOverlap)
        first->SetNumMarks (0); // the record keeps its length until the track bar is packed
    first->DeSelect();
    first->RedoHeads();
    for (int i = second->GetNumParts() - 1; i >= 0; --i)
        if (! second->GetHead (i)->IsSelected())
            second->DeletePart (m_pTrkBar, i);
    second->RedoHeads();
    return second;
}

// The first item in record order that fits decides: a rest that covers the note is deleted, a note
// at its clock takes the heads, and if neither turns up the note only changes staff.
void CMoveToStaffTask::Place (CRawNote* note, int target)
{
    const int d = Delta();
    const auto moveAll = [&]
    {
        for (int i = 0; i < note->GetNumParts(); ++i)
            note->ChangeHeadStaff (ChainOf (*m_pTrkBar), i, d, true);
    };
    const int c = note->GetClock();
    const double end = note->GetEndClock();
    for (CScoreItem* it = nullptr; m_pTrkBar->GetNextItem (it, 0);)
    {
        auto* o = static_cast<CBarItem*> (it);
        if (o == note || o->IsDeleted() || o->GetStaff() != target || ! (o->IsAnyNote() || o->IsRest()))
            continue;
        if (o->IsRest())
        {
            auto* rest = static_cast<CRawHead*> (o);
            if (rest->GetClock() <= c && rest->GetEndClock() >= end)
            {
                rest->m_flags |= CBarItem::kDeleted;
                moveAll();
                note->DeSelect();
                return;
            }
            continue;
        }
        if (o->GetClock() != c)
            continue;
        moveAll();
        // Copied after moveAll, so they carry the new staff, and out of the buffer, which
        // AddNoteParts is about to change.
        std::vector<CHead> heads ((size_t) note->GetNumParts());
        for (int i = 0; i < note->GetNumParts(); ++i)
            heads[(size_t) i] = *note->GetHead (i);
        // the chord grows first: a merge that finds no room throws with the note still there
        CItemBuffer* buffer = m_pTrkBar->GetItems();
        const auto offsetOf = [buffer] (const void* p) { return (size_t) ((const uint8_t*) p - (const uint8_t*) buffer->getData()); };
        // An offset instead of the pointer, since growing the chord can move the buffer and the
        // records in it.
        const size_t noteAt = offsetOf (note);
        const bool after = noteAt > offsetOf (o);
        auto* joined = m_pTrkBar->AddNoteParts (static_cast<CRawNote*> (o), heads.data(), (int) heads.size());
        if (joined == nullptr)
            throw kErrOutOfMemory;
        // the records after the grown chord moved by its growth
        auto* moved = reinterpret_cast<CBarItem*> ((uint8_t*) buffer->getData() + noteAt + (after ? 16 * heads.size() : 0));
        // For a two-head note at offset 400 behind the chord, the record is now at 400 + 32; in
        // front of the chord it is still at 400.
        moved->m_flags |= CBarItem::kDeleted;
        joined->RedoHeads();
        joined->DeSelect();
        m_pCurItem = joined;
        return;
    }
    moveAll();
    note->DeSelect();
}

void CMoveToStaffTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pTrkBar == nullptr || ! static_cast<CBarItem*> (m_pCurItem)->IsAnyNote())
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    const int d = Delta();
    const int trackStaves = m_pTrack != nullptr ? m_pTrack->GetNumStaves() : 1;
    const int staves = m_pStaff != nullptr ? m_pStaff->GetNumStaves() : trackStaves;
    const int target = note->GetStaff() + d;
    const bool targetOk = target >= 0 && target < trackStaves;
    // With a target voice, phase 2 finds the heads already moved, so adding d again points one
    // staff too far: going from staff 0 to 1 of two gives 2. The bound is therefore not checked
    // then.
    if ((m_phase < 2 || m_targetVoice < 0) && ! targetOk)
        return;
    AddUniqueSV (note->GetItemSV());
    if (m_phase == 0)
    {
        Survey (note, target);
        return;
    }
    // When phase 1 has run, the chords are already split and phase 2 need not do it again.
    if (m_phase == 1 || m_targetVoice < 0)
    {
        note = SplitChord (note);
        m_pCurItem = note;
    }
    if (m_phase == 1)
    {
        for (int i = 0; i < note->GetNumParts(); ++i)
        {
            CHead* h = note->GetHead (i);
            if (h->IsSelected() && h->GetStaff() + d >= 0 && h->GetStaff() + d < staves)
                note->ChangeHeadStaff (ChainOf (*m_pTrkBar), i, d, true);
        }
        SetChanged (true);
        m_bAny = true;
        return;
    }
    if (m_targetVoice >= 0)
    {
        if (note->IsNote())
            for (int i = 0; i < note->GetNumParts(); ++i)
                if (note->GetHead (i)->IsSelected())
                    MoveAttachedToVoice (note, i, m_targetVoice, m_pTrkBar);
        note->SetVoice (m_targetVoice);
        note->DeSelect();
        AddUniqueSV (note->GetItemSV());
        SetChanged (true);
        m_bAny = true;
        return;
    }
    Place (note, target);
    // Place may have put a joined chord into m_pCurItem, so the stream is read from there and not
    // from note, whose record may have moved.
    if (m_pCurItem != nullptr)
        AddUniqueSV (static_cast<CBarItem*> (m_pCurItem)->GetItemSV());
    SetChanged (true);
    m_bAny = true;
}

void CMoveToStaffTask::MoveAttachedToVoice (CRawNote* note, int part, int voice, CTrkBar* tb)
{
    const CHead* h = note->GetHead (part);
    if (h == nullptr || tb == nullptr)
        return;
    const auto give = [voice] (CBarItem* item)
    {
        if (item != nullptr)
            item->SetVoice (voice);
    };
    if (h->Has (CHead::kGlissIn))
        give (tb->FindGlissandoTo (note, part));
    if (h->Has (CHead::kGlissOut))
        give (tb->FindGlissandoFrom (note, part));
    if (h->Has (CHead::kSlideIn))
        give (tb->FindSlideTo (note, part));
    if (h->Has (CHead::kSlideOut))
        give (tb->FindSlideFrom (note, part));
    if (h->Has (CHead::kTieIn))
        give (tb->FindTieTo (note, part));
    if (h->Has (CHead::kTieOut))
        give (tb->FindTieFrom (note, part, false));
    // Beams, slurs and bends are taken along only by a one-head note; for a chord they stay in
    // their voice.
    if (note->GetNumParts() != 1)
        return;
    if (note->HasBeam())
        give (tb->FindBeam (note));
    if (note->HasEndSlur() || note->HasEndBend())
        for (CBarItem* s : tb->GetLinkedItems (note, 2))
            give (s);
    if (note->HasStartSlur() || note->HasStartBend())
        for (CBarItem* s : tb->GetLinkedItems (note, 3))
            give (s);
}
