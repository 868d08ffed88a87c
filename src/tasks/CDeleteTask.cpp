/*
 * Carries out five removal commands on the selected items, sharing one walk over the score. DoItem
 * changes a single item and records in flags what kind went; EndVoice reads those flags to fill
 * the gaps and rebuild clocks, accidentals, beams and spacing for that voice. Items that belong to
 * the whole measure are found in EndVoice and sent through DoItem as well. Execute removes the
 * page items after the walk and recalculates the score once if a tempo or symbol was involved.
 * Records are saved before they change, so that undo can bring them back.
 */
#include "tasks/CDeleteTask.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "panels/tools/TToolState.h"
#include "score/TRecordChain.h"

namespace
{
constexpr int kCut = kCmdCut;
constexpr int kClear = kCmdClear;
constexpr int kDeleteMarks = kCmdRemoveArticulations;
constexpr int kDeleteBeams = kCmdRemoveBeams;
constexpr int kDeleteDuplicates = kCmdRemoveDuplicateNotes;

bool AnyPageItemSelected (CScore* score)
{
    // Null slots and items already marked deleted don't count as a selection. RemovePageItems does
    // take marked items, and it saves the array itself before doing so.
    for (int i = 0; i < score->GetNumPageItems(); ++i)
        if (CScoreItem* it = score->GetPageItem (i); it != nullptr && ! it->IsDeleted() && it->IsSelected())
            return true;
    return false;
}
} // namespace

bool CDeleteTask::SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    // The margin covers neighbours that the repair may touch: track 2, measures 5 to 7, becomes
    // tracks 1 to 3, measures 4 to 8.
    bool ok = CScoreTask::SaveRange (firstTrack - 1, firstBar - 1, lastTrack + 1, lastBar + 1);
    if (ok && AnyPageItemSelected (m_pScore))
        ok = SavePageItems();
    // The outcome is kept in the task as well as returned, and a failed save of the page items
    // counts as a failure of the whole.
    m_bSavedOK = ok;
    return ok;
}

void CDeleteTask::Execute()
{
    // The flags start clear on each run, because EndVoice and the recalculation below act on
    // whatever they hold.
    m_bNotesErased = m_bRestsErased = m_bRecalc = false;
    SetAutoDeselect (m_param != -1);
    m_bUpdateLinear = true;
    m_respace = gPrefs.m_bAutoSpace != 0 ? ERespace::kSystems : ERespace::kNone;
    CCruise::Execute();
    RemovePageItems();
    // This waits until the walk and the page items are done, so several deleted tempos cost one
    // recalculation.
    if (m_bRecalc)
    {
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
        SetUpdateAll (true);
    }
}

void CDeleteTask::RemovePageItems()
{
    for (int i = 0; i < m_pScore->GetNumPageItems();)
    {
        CScoreItem* it = m_pScore->GetPageItem (i);
        if (it == nullptr || ! (it->IsDeleted() || it->IsSelected()))
        {
            // The index advances only past items that stay. After a removal the next item moves
            // into the same place: with A, B, C and the last two selected, both B and C go at
            // index 1.
            ++i;
            continue;
        }
        SetUpdateAll (true);
        SavePageItems();
        m_pScore->PageItems().RemoveItem (it);
    }
}

void CDeleteTask::DeleteBeamsOf (CRawNote* note)
{
    // a beam may start in an earlier measure: its track bar is saved before it goes
    CTrkBar* where = m_pTrkBar;
    CBarItem* beam = m_pTrkBar->FindBeam (note, &where);
    if (beam != nullptr)
    {
        // Only a beam found in another track bar is saved here; the current one lies in the range
        // saved at the start.
        if (where != m_pTrkBar)
            SaveTrkBar (where);
        beam->Delete (ProgramLayoutContext (where->m_pScore), where);
        AddTrkBarRect (where);
    }
}

void CDeleteTask::EraseItem()
{
    // The kind is tested after the erasure, so Erase and Delete must leave the object readable
    // until EndVoice packs the items. The note and rest flags are for EndVoice, the recalculation
    // flag for Execute.
    auto* it = static_cast<CBarItem*> (m_pCurItem);
    if (it->IsAnyNote())
        static_cast<CRawNote*> (it)->Erase (m_pTrkBar);
    else
        it->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
    if (it->IsNote())
        m_bNotesErased = true;
    else if (it->IsRest())
        m_bRestsErased = true;
    else if (it->IsTempo() || it->IsSymbol())
        m_bRecalc = true;
}

void CDeleteTask::RemoveDuplicateHeads()
{
    // Compares each pair of heads by pitch and time offset and deletes one of a matching pair. The
    // search then starts again, since a deletion renumbers the parts. Because i stays at 1 or
    // above, a note with a single head is never touched.
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    for (bool found = true; found;)
    {
        found = false;
        for (int i = note->GetNumParts() - 1; i >= 1 && ! found; --i)
            for (int j = i - 1; j >= 0 && ! found; --j)
            {
                const CHead* hi = note->GetHead (i);
                const CHead* hj = note->GetHead (j);
                if (hi->pitch != hj->pitch || hi->offsetTime != hj->offsetTime)
                    continue;
                // If just one of the two shows an accidental, that one goes; otherwise the higher
                // part number goes. For pitches 60, 60, 64 without accidentals, part 1 is deleted
                // and 60, 64 remain.
                const bool dropJ = hj->Has (CHead::kShowAcc) && ! hi->Has (CHead::kShowAcc);
                note->DeletePart (m_pTrkBar, dropJ ? j : i);
                found = true;
            }
    }
}

void CDeleteTask::DoItem()
{
    auto* it = static_cast<CBarItem*> (m_pCurItem);
    if (it == nullptr)
        return;
    if (it->IsRawHead())
        m_bUpdateLinear = true;
    // While a controller is being edited, only data items are affected, even if notes are selected
    // too.
    if (gInsertController != -1 && ! it->IsData())
        return;
    if (it->IsNote())
    {
        if (m_cmd == kDeleteBeams)
            DeleteBeamsOf (static_cast<CRawNote*> (it));
    }
    else
    {
        // the measures the item spans after its own come back on undo
        if (const int span = m_pTrkBar != nullptr ? it->GetEndBar (ProgramPlace (*m_pTrkBar, gArtist)) : 0; span > 0)
            SaveTrkBars (m_curTrack, m_curBar + 1, m_curTrack, m_curBar + span);
        // The loop removes the companion ties and skips the item itself, which EraseItem deletes
        // below. Cut does not enter this branch.
        if (m_cmd == kClear && it->IsTie() && CTieType::From (it) != nullptr && CTieType::From (it)->IsRhythmic())
        {
            for (CScoreItem* t = nullptr; m_pTrkBar->GetNextItem (t, TIE_OBJ);)
            {
                auto* tie = static_cast<CBarItem*> (t);
                if (tie != it && tie->m_clock == it->m_clock && tie->m_slot == it->m_slot && tie->GetVoice() == it->GetVoice())
                    tie->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
            }
        }
    }
    switch (m_cmd)
    {
        case kCut:
        case kClear: EraseItem(); break;
        case kDeleteMarks:
            if (it->IsNoteOrRest())
            {
                auto* head = static_cast<CRawHead*> (it);
                while (head->GetNumMarks() > 0)
                {
                    // DeleteMark can hand back a different head, so the loop goes on with the
                    // returned one and m_pCurItem is set to it afterwards. Taking mark 0 each time
                    // empties the list without index shifts.
                    head = head->DeleteMark (*m_pTrkBar, 0);
                    if (head == nullptr)
                        ThrowMemError();
                }
                if (head->HasTuplet())
                    if (CBarItem* tuplet = m_pTrkBar->FindTuplet (head, false))
                        tuplet->SetRepairMark (true);
                m_pCurItem = head;
            }
            break;
        case kDeleteBeams:
            if (it->IsBeam())
                it->Delete (ProgramLayoutContext (m_pTrkBar->m_pScore), m_pTrkBar);
            break;
        case kDeleteDuplicates:
            it->DeSelect();
            if (it->IsAnyNote())
                RemoveDuplicateHeads();
            break;
        default: break;
    }
    if (gInsertController != -1)
        SetUpdateAll (true);
    SetChanged (true);
}

void CDeleteTask::EndVoice()
{
    bool barItems = false;
    if (m_pBar != nullptr && m_pBar->m_pItems != nullptr)
        for (CScoreItem* it = nullptr; m_pBar->GetNextItem (it, 0);)
        {
            // Measure items are handled here because they hang on the bar and not on a track bar.
            // Each bar is saved before DoItem changes it.
            if (! it->IsSelected())
                continue;
            if (it->IsTempo())
                m_bRecalc = true;
            SaveBar (m_curBar);
            m_pCurItem = it;
            DoItem();
            barItems = true;
        }
    if (m_bChanged && m_pTrkBar != nullptr)
    {
        AddLineNumRect (m_curLine);
        // With notes erased, FillGaps must work on the clocks as they stood, so the early recount
        // is made only when no note went.
        if (! m_bNotesErased)
            m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
        if (m_bNotesErased || m_bRestsErased)
        {
            const int staves = m_pTrack != nullptr ? m_pTrack->GetNumStaves() : 1;
            for (int s = 0; s < staves; ++s)
            {
                if (! m_staffTouched[s])
                    continue;
                const TItemSV sv { s, m_curVoice };
                // Only a voice after the first can have its gaps filled hidden, and only if other
                // voices share the staff.
                const bool hide = m_curVoice > 0 && m_pTrkBar->HasOtherVoices (sv);
                if (! m_pTrkBar->FillGaps (ProgramLayoutContext (m_pTrkBar->m_pScore), sv, 0x7fff, hide, true, 0x7fff))
                    ThrowMemError();
                // the first voice keeps its measure filled when its last note went
                CScoreItem* any = nullptr;
                if (m_curVoice == 0 && ! m_pTrkBar->GetNextNoteRest (any, sv))
                {
                    TGapInfo info {};
                    // Here nothing is left in the first voice, so one gap is filled from the
                    // pickup offset to the full measure length, and the items are sorted to put
                    // the new rests in order.
                    if (! m_pTrkBar->FillGap (ProgramLayoutContext (m_pTrkBar->m_pScore), sv, m_pTrkBar->GetPickupOffset(), m_pTrkBar->GetBarClocks(), false, &info))
                        ThrowMemError();
                    m_pTrkBar->SortItems();
                }
            }
        }
        // Deleted items are packed away first, so that clocks, accidentals and beams are worked
        // out from what remains. The beat chart follows, since the system's spacing depends on it.
        m_pTrkBar->PackItems();
        m_pTrkBar->RedoClocks (ProgramLayoutContext (m_pTrkBar->m_pScore), nullptr, nullptr);
        m_pTrkBar->RedoAccidentals();
        m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 0);
        if (gPrefs.m_bAutoSpace && m_pBar != nullptr)
        {
            if (! m_pBar->BuildBeatChart (ProgramLayoutContext (m_pBar->m_pScore), true))
                ThrowMemError();
            if (m_pLine != nullptr && ! m_pScore->IsScrollMode())
                m_pLine->Respace (ProgramLayoutContext (m_pLine->m_pScore), true, false);
        }
        // Notes that still have selected heads may have lost others, so their stems and outgoing
        // ties are fitted again.
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteAll (it);)
        {
            auto* note = static_cast<CNote*> (it);
            if (! note->HasSelection())
                continue;
            note->SetStemDir (ChainOf (*m_pTrkBar), 3, true);
            if (note->HasTieOut())
                note->AlignTies (*m_pTrkBar, true);
        }
        // The next voice must set the change flag itself, or it would be repaired without need.
        SetChanged (false);
    }
    // the part layouts of the measure items just deleted go with them
    if (barItems)
        DeleteOrphanPartAlters();
    // These two describe one voice only. The recalculation flag is left alone, because Execute
    // reads it after the walk.
    m_bNotesErased = m_bRestsErased = false;
}
