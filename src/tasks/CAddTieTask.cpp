/*
 * Ties selected heads in two passes per track. During the cruise DoItem looks ahead and records
 * matching pairs in m_tieArray; Convert then creates the tie items, so no tie is inserted under
 * the walk. Entries hold slots, staff positions and pitches instead of note pointers, because
 * creating or deleting a tie can move the notes of a track bar; FindAgain turns an entry back into
 * a live note just before use. A lone note without a partner goes through AddSingleTie, which
 * works from what DoItem left in entry 0. Accidentals are redone last, once the head flags and the
 * tie are in place.
 */
#include "tasks/CAddTieTask.h"
#include "score/RelinkTies.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "commands/CurrentRecords.h"

namespace
{
// Index of the first head at sPos with pitch (visible heads only with bVisible), or -1.
int HeadAt (CNote* note, int sPos, int pitch, bool bVisible)
{
    for (int j = 0; j < note->GetNumParts(); ++j)
    {
        const CHead* h = note->GetHead (j);
        if (h->sPos == sPos && h->pitch == pitch && ! (bVisible && h->IsHidden()))
            return j;
    }
    return -1;
}

// The accidental is switched off because the head continues a pitch that is already sounding.
// Callers run RedoAccidentals on the bar afterwards, so the flags must be set before that.
void MarkTieIn (CNote* note, int part)
{
    if (CHead* h = note->GetHead (part))
    {
        h->Set (CHead::kTieIn, true);
        h->Set (CHead::kShowAcc, false);
    }
}

void MarkTieOut (CTrkBar& trkBar, CNote* note, int part)
{
    // A tie already leaving this head goes first, so repeating the command replaces it instead of
    // stacking a second one. The flag is set after the delete so that the delete cannot leave it
    // cleared.
    note->DeleteTieOut (trkBar, part);
    if (CHead* h = note->GetHead (part))
        h->Set (CHead::kTieOut, true);
}
} // namespace

void CAddTieTask::Execute()
{
    // ties change the track bars they join (a neighbour's is saved as it is reached), never
    // the layout: the saves take the range's systems, and undo relinks them alone
    m_bRangeOnly = true;
    Cruise();
}

void CAddTieTask::CruiseTrack()
{
    // Both DoItem and Convert test IsSelected on notes the walk has already passed or not yet
    // reached, so the cruise must not deselect as it goes.
    SetAutoDeselect (false);
    Reset();
    CCruise::CruiseTrack();
    Convert();
}

void CAddTieTask::Reset()
{
    m_numTieNotes = 0;
    m_numNotesFound = 0;
    m_tieIndex = 0;
    // Clearing entry 0 is enough: DoItem wipes an entry before filling it, and AddSingleTie takes
    // a null pTrkBar here as "no usable head".
    m_tieArray[0] = {};
}

void CAddTieTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pCurItem->GetStatus() != NOTE_OBJ || m_numTieNotes >= kMaxTieNotes)
        return;
    auto* note = static_cast<CNote*> (m_pCurItem);
    // Counted before the heads are looked at, so a note whose heads are all hidden or unselected
    // still counts towards the lone-note test in Convert.
    ++m_numNotesFound;
    const int stemDir = m_pTrack != nullptr ? m_pTrack->GetStemDir (note->GetVoice()) : 0;
    for (int i = 0; i < note->GetNumParts() && m_numTieNotes < kMaxTieNotes; ++i)
    {
        const CHead* h = note->GetHead (i);
        if (! h->IsSelected() || h->IsHidden())
            continue;
        // The index moves on only after a complete pair, so a head without a partner leaves its
        // data here until the next head overwrites it. For a lone chord, entry 0 therefore ends up
        // describing its last selected visible head.
        TTieInfo& e = m_tieArray[(size_t) m_tieIndex];
        e = {};
        e.noteStaff = note->GetStaff();
        e.headStaff = h->GetStaff();
        e.clock = note->GetClock();
        e.slot = note->GetSlot();
        e.sPos = h->sPos;
        e.pitch = h->pitch;
        e.part = i;
        e.voice = (int8_t) note->GetVoice();
        e.smallTie = note->GetNoteIndex() > kEighthNoteIndex;
        e.bIsRhythmic = note->IsRhythmic();
        e.aboveNote = note->GetTieDir (m_pTrkBar, note->GetScalePos (m_pStaff, i), stemDir);
        e.pTrkBar = m_pTrkBar;
        CTrkBar* rightBar = m_pTrkBar;
        CNote* right = FindNextNote (&e, note, &rightBar);
        if (right == nullptr || ! right->IsSelected())
            continue;
        const int j = HeadAt (right, e.sPos, e.pitch, false);
        if (j < 0)
            continue;
        e.rightSlot = right->GetSlot();
        e.pRightTrkBar = rightBar;
        e.rightPart = j;
        // The array has one entry more than the limit: after pair 1000 the index is 1000, and
        // clearing that entry still stays inside the 1001 allocated.
        ++m_numTieNotes;
        ++m_tieIndex;
        m_tieArray[(size_t) m_tieIndex] = {};
    }
}

CNote* CAddTieTask::FindAgain (CTrkBar* tb, const TTieInfo& e, int slot, int* pPart)
{
    if (tb == nullptr)
        return nullptr;
    CScoreItem* it = nullptr;
    while (tb->GetNextNote (it, { e.noteStaff, e.voice }))
        if (it->GetSlot() == slot)
        {
            auto* note = static_cast<CNote*> (it);
            // The first note at the slot decides. If it has no matching head the search ends with
            // null, and the caller skips the pair.
            const int part = HeadAt (note, e.sPos, e.pitch, false);
            if (part < 0)
                return nullptr;
            if (pPart != nullptr)
                *pPart = part;
            return note;
        }
    return nullptr;
}

CNote* CAddTieTask::FindNextNote (TTieInfo* info, CNote* pNote, CTrkBar** ppTrkBar)
{
    const TItemSV sv { info->noteStaff, info->voice };
    const bool grace = pNote->IsGrace();
    CScoreItem* it = pNote;
    while ((*ppTrkBar)->GetNextNoteRest (it, sv))
    {
        // Grace notes are tied only to grace notes and normal notes only to normal ones; items of
        // the other kind are stepped over. The first item of the same kind settles the search, so
        // a rest in between means no tie.
        if (static_cast<CBarItem*> (it)->IsGrace() != grace)
            continue;
        if (it->GetStatus() != NOTE_OBJ)
            return nullptr;
        auto* note = static_cast<CNote*> (it);
        return HeadAt (note, info->sPos, info->pitch, true) >= 0 ? note : nullptr;
    }
    CTrkBar* here = *ppTrkBar;
    CTrkBar* next = m_pScore->GetTrkBar (here->m_track, here->m_number + 1);
    if (here->IsLast() || next == nullptr)
        return nullptr;
    it = nullptr;
    while (next->GetNextNoteRest (it, sv))
    {
        if (static_cast<CBarItem*> (it)->IsGrace() != grace)
            continue;
        // Across the bar line the end note must sit right at the start of the next bar: a rest, or
        // a note at clock 240, leaves a gap that a tie cannot bridge.
        if (it->GetStatus() != NOTE_OBJ || it->GetClock() != 0)
            return nullptr;
        auto* note = static_cast<CNote*> (it);
        if (HeadAt (note, info->sPos, info->pitch, false) < 0)
            return nullptr;
        // saving copies the bar: the live note stays where it is
        SaveTrkBar (next);
        *ppTrkBar = next;
        return note;
    }
    return nullptr;
}

CNote* CAddTieTask::FindPrevNote (TTieInfo* info, CNote*, CTrkBar** ppTrkBar)
{
    if (info->pTrkBar == nullptr || info->pTrkBar->m_number == 0)
        return nullptr;
    CTrkBar* prev = m_pScore->GetTrkBar (info->pTrkBar->m_track, info->pTrkBar->m_number - 1);
    if (prev == nullptr)
        return nullptr;
    // Walks to the end of the stream, since the tie comes from the last note of the previous bar.
    // The bar is saved only after the head matches, so an untouched neighbour stays out of the
    // undo data.
    CNote* last = nullptr;
    for (CScoreItem* it = nullptr; prev->GetNextNote (it, { info->noteStaff, info->voice });)
        last = static_cast<CNote*> (it);
    if (last == nullptr || HeadAt (last, info->sPos, info->pitch, false) < 0)
        return nullptr;
    SaveTrkBar (prev);
    *ppTrkBar = prev;
    return last;
}

void CAddTieTask::AlignTies (TTieInfo* info)
{
    CTrkBar* tb = info->pTrkBar;
    if (tb == nullptr)
        return;
    for (CScoreItem* it = nullptr; tb->GetNextNote (it, { info->noteStaff, info->voice });)
    {
        auto* note = static_cast<CNote*> (it);
        if (note->GetSlot() != info->slot || note->GetStaff() != info->noteStaff)
            continue;
        // Slot and staff alone do not prove that this is the collected note, so the head at the
        // stored index must also agree in staff, position and pitch before its ties are aligned.
        const CHead* h = note->GetHead (info->part);
        if (h != nullptr && h->GetStaff() == info->headStaff && h->sPos == info->sPos && h->pitch == info->pitch)
        {
            note->AlignTies (*tb, true);
            return;
        }
    }
}

void CAddTieTask::MakeTie (TTieInfo& e, CTrkBar* endBar, bool bAbove, bool bRhythmic)
{
    auto* tie = static_cast<CTie*> (e.pTrkBar->CreateItem (TIE_OBJ, e.clock));
    if (tie == nullptr)
        return;
    tie->IBarItem (e.voice, e.clock, e.slot);
    // The tie belongs to the start note's bar even when it ends in the next one. In that case
    // endBar differs from pTrkBar, and rightSlot counts in endBar.
    tie->FillIn (e.noteStaff, e.headStaff, e.clock, e.slot, e.rightSlot, e.sPos, e.voice, endBar != e.pTrkBar, bAbove,
                 e.smallTie);
    tie->SetPitch (e.pitch);
    tie->SetStyle (m_cmd == kDottedTie ? kDottedStyle : 0);
    tie->SetIsRhythmic (bRhythmic);
    AddItemRect (tie, e.pTrkBar);
    tie->SetSelected (false);
    AlignTies (&e);
}

void CAddTieTask::Convert()
{
    // Two or more notes without a match get no tie at all; only a single note may reach out to an
    // unselected neighbour.
    if (m_numNotesFound == 1 && m_numTieNotes == 0)
    {
        AddSingleTie();
        return;
    }
    for (int i = 0; i < m_numTieNotes; ++i)
    {
        TTieInfo& e = m_tieArray[(size_t) i];
        int part = 0, rightPart = 0;
        // Looked up anew on each round, because the tie made for the previous entry may have
        // shifted the records of this bar.
        CNote* start = FindAgain (e.pTrkBar, e, e.slot, &part);
        if (start == nullptr || ! start->IsSelected())
            continue;
        if (FindAgain (e.pRightTrkBar, e, e.rightSlot, &rightPart) == nullptr)
            continue;
        MarkTieOut (*e.pTrkBar, start, e.part);
        // found again: deleting the old tie may have left the end note where it was
        if (CNote* end = FindAgain (e.pRightTrkBar, e, e.rightSlot, &rightPart))
            MarkTieIn (end, e.rightPart);
        // A rhythmic start note forces the tie above, whatever direction was worked out during
        // collection.
        MakeTie (e, e.pRightTrkBar, e.aboveNote || e.bIsRhythmic, e.bIsRhythmic);
        e.pTrkBar->RedoAccidentals();
        e.pTrkBar->RepairSlashNotes (ProgramLayoutContext (e.pTrkBar->m_pScore));
        if (e.pRightTrkBar != e.pTrkBar)
        {
            e.pRightTrkBar->RedoAccidentals();
            e.pRightTrkBar->RepairSlashNotes (ProgramLayoutContext (e.pRightTrkBar->m_pScore));
        }
    }
}

void CAddTieTask::AddSingleTie()
{
    TTieInfo& e = m_tieArray[0];
    if (e.pTrkBar == nullptr)
        return; // the note had no selected visible head
    // Plain and dotted ties on a note at clock 0 look back to the previous bar. Tie Forward, or a
    // note at a later clock, looks ahead.
    const bool forward = e.clock != 0 || m_cmd == kTieForward;
    int part = e.part;
    CNote* note = FindAgain (e.pTrkBar, e, e.slot, &part);
    CTrkBar* endBar = nullptr;
    if (forward)
    {
        // Default end when no matching note follows: slot 0 of the next bar, so the tie hangs over
        // the bar line. A match found below replaces both the slot and the bar.
        e.rightSlot = 0;
        endBar = m_pScore->GetTrkBar (e.pTrkBar->m_track, e.pTrkBar->m_number + 1);
        if (endBar == nullptr)
        {
            // the track's last bar: the tie runs to the end of its own bar, not past the score
            endBar = e.pTrkBar;
            e.rightSlot = 1023;
        }
    }
    else
    {
        // Default for a tie arriving from nowhere: the negative start slot lies before the bar and
        // the end is in this bar. It also serves as the mark tested after MakeTie, and it
        // disappears when a previous note is found.
        e.slot = -256;
        e.rightSlot = 0;
        endBar = e.pTrkBar;
    }
    if (note != nullptr)
    {
        if (forward)
        {
            MarkTieOut (*e.pTrkBar, note, e.part);
            // found again: the deleted tie may have moved nothing, but the pointer is not kept
            note = FindAgain (e.pTrkBar, e, e.slot, &part);
            CTrkBar* bar = e.pTrkBar;
            if (CNote* right = note != nullptr ? FindNextNote (&e, note, &bar) : nullptr)
            {
                e.rightSlot = right->GetSlot();
                endBar = bar;
                const int j = HeadAt (right, e.sPos, e.pitch, false);
                if (j >= 0)
                    MarkTieIn (right, j);
            }
        }
        else
        {
            MarkTieIn (note, e.part);
            CTrkBar* bar = e.pTrkBar;
            if (CNote* prev = FindPrevNote (&e, note, &bar))
            {
                // The entry is turned round here: the previous note becomes the start and the lone
                // note the end. endBar has to take the old pTrkBar before that is overwritten with
                // the previous bar.
                const int noteSlot = note->GetSlot();
                e.slot = prev->GetSlot();
                e.clock = prev->GetClock();
                endBar = e.pTrkBar;
                e.pTrkBar = bar;
                e.rightSlot = noteSlot;
                e.part = HeadAt (prev, e.sPos, e.pitch, false);
                MarkTieOut (*bar, prev, e.part);
            }
        }
    }
    MakeTie (e, endBar, e.aboveNote, false);
    if (e.slot < 0)
        RelinkTies (*e.pTrkBar); // the arriving tie ends at its note's slot
    e.pTrkBar->RedoAccidentals();
    e.pTrkBar->RepairSlashNotes (ProgramLayoutContext (e.pTrkBar->m_pScore));
    if (endBar != nullptr && endBar != e.pTrkBar)
    {
        endBar->RedoAccidentals();
        endBar->RepairSlashNotes (ProgramLayoutContext (endBar->m_pScore));
    }
}
