/*
 * Draws a slur freehand and fits it to notes on release. PlaceItem builds the slur at the click
 * and inserts it with a default curve, Drag moves its end height and bends the curve, and EndDrag
 * collects the notes it spans, snaps its start to the first and shapes it through CAddSlurTask.
 * m_refSPos, set at the click, carries the chosen side into the drag.
 */
#include "tasks/CManualSlurTool.h"
#include <new>
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/TAttachedItems.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"
#include "tasks/CAddSlurTask.h"
#include "commands/CurrentRecords.h"

namespace
{
constexpr int kMaxSlurNotes = 1204;
}

bool CManualSlurTool::PlaceItem()
{
    const TInsertRecord rec = Record();
    const int row = m_cursor.m_staffRow;
    // Built in the tool's own prototype buffer, without a heap allocation; Insert below works from
    // it.
    auto* slur = new (m_proto) CSlur();
    slur->IBarItem (rec.voice, (int) rec.clock, rec.slot);
    slur->SetStaff (row);
    slur->SetStartStaff (row);
    slur->SetEndStaff (row);
    slur->m_ctrlX0 = 200;
    slur->m_ctrlX1 = 800;
    slur->m_ctrlY0 = slur->m_ctrlY1 = -200;
    slur->m_endBar = 0;
    // The slur is 100 slots long to begin with but ends by slot 1023: from slot 980 it reaches
    // 1023, not 1080.
    slur->m_endSlot = (int16_t) std::min (1023, rec.slot + 100);
    slur->SetAbove (true);
    if (CTrack* track = m_pScore->GetTrack (m_cursor.m_track))
    {
        TPlayback playback {};
        if (track->GetExpression (5, &playback))
            slur->CopyPlayback (playback);
    }
    // the side away from the note nearest the click
    bool above = true;
    if (CBarItem* near = m_pTrkBar->FindNearestNoteRest ({ row, rec.voice }, rec.slot, false, false);
        near != nullptr && near->IsAnyNote())
    {
        const CHead* head = static_cast<CRawNote*> (near)->GetHead (0);
        // A click level with the head still counts as above, and so does a note without a head.
        above = head == nullptr || rec.sPos >= head->sPos;
    }
    if (! above)
    {
        slur->m_ctrlY0 = slur->m_ctrlY1 = 200;
        slur->SetAbove (false);
    }
    m_refSPos = rec.sPos + (above ? 7 : -7);
    slur->m_startSPos = slur->m_endSPos = (int16_t) rec.sPos;
    if (m_toolId == CAddSlurTask::kDashedSlur)
        slur->SetStyle (1);
    Insert (*slur);
    DragPart (100);
    return true;
}

void CManualSlurTool::Drag (TDragInfo* info)
{
    if (m_pCurItem != nullptr && m_pCurItem->GetStatus() == SLUR_OBJ && m_pStaff != nullptr)
    {
        auto* slur = static_cast<CSlur*> (m_pCurItem);
        slur->m_endSPos = (int16_t) m_pStaff->YToSPos (GetStaffPage(), info->point.y, slur->GetEndStaff());
        slur->m_endVOffset = 0;
        // With a click at 3 and the slur above, m_refSPos is 10 and the offset is 150 - 500 - 25 =
        // -375; with the slur below it is -4 and the offset is 325.
        slur->m_ctrlY0 = slur->m_ctrlY1 = (int16_t) (slur->m_startSPos * 50 - m_refSPos * 50 - 25);
    }
    CDragTask::Drag (info);
}

namespace
{
// The notes of the slur's voice from its start to its end, at most kMaxSlurNotes.
void CollectSlurNotes (CScore* score, int track, CTrkBar* first, const CSlur& slur, TAttachedItems& notes)
{
    notes.Clear();
    const TItemSV sv { slur.GetStaff(), slur.GetVoice() };
    // m_endBar counts from the slur's own measure, so 0 means it ends where it starts.
    const int endBar = first->m_number + slur.m_endBar;
    for (int b = first->m_number; b <= endBar && notes.GetCount() < kMaxSlurNotes; ++b)
    {
        CTrkBar* tb = score->GetTrkBar (track, b);
        if (tb == nullptr)
            break;
        for (CScoreItem* it = nullptr; tb->GetNextNote (it, sv) && notes.GetCount() < kMaxSlurNotes;)
        {
            auto* n = static_cast<CBarItem*> (it);
            // Slots are compared only in the first and last measure; notes in between belong to
            // the slur whatever their slot.
            if (! n->IsAnyNote() || (b == first->m_number && n->m_slot < slur.m_slot) || (b == endBar && n->m_slot > slur.m_endSlot))
                continue;
            notes.Add (tb, n, static_cast<CRawHead*> (n), -32767);
        }
    }
}

// The marked slur of a track bar, its mark cleared; null when none.
CSlur* TakeMarkedSlur (CTrkBar* tb)
{
    // The first marked slur wins, so no other in the measure may carry the mark when this is
    // called.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, SLUR_OBJ);)
        if (auto* slur = static_cast<CSlur*> (it); (slur->m_flags & CBarItem::kPartMark) != 0)
        {
            slur->m_flags = (uint8_t) (slur->m_flags & ~CBarItem::kPartMark);
            return slur;
        }
    return nullptr;
}
} // namespace

void CManualSlurTool::EndDrag (TDragInfo* info)
{
    CEditTool::EndDrag (info);
    auto* slur = info->pItem != nullptr && info->pItem->GetStatus() == SLUR_OBJ ? static_cast<CSlur*> (info->pItem) : nullptr;
    if (slur == nullptr || m_pTrkBar == nullptr)
        return;
    TAttachedItems notes;
    CollectSlurNotes (m_pScore, m_cursor.m_track, m_pTrkBar, *slur, notes);
    // With fewer than two notes the slur stays as it was drawn.
    if (notes.GetCount() < 2)
        return;
    // the slur leaves its first note: it takes that note's place in the measure's order
    slur->m_slot = notes[0].note->m_slot;
    slur->m_clock = notes[0].note->m_clock;
    slur->m_flags = (uint8_t) (slur->m_flags | CBarItem::kPartMark);
    m_pTrkBar->SortItems();
    // Sorting may leave the old pointer on another item, so the slur is found again by its mark.
    slur = TakeMarkedSlur (m_pTrkBar);
    if (slur == nullptr)
        return;
    info->pItem = slur;
    // Note pointers gathered before the sort may be stale in the same way, and the start slot has
    // changed.
    CollectSlurNotes (m_pScore, m_cursor.m_track, m_pTrkBar, *slur, notes);
    if (notes.GetCount() < 2)
        return;
    slur->SetNoteEnd (notes[0].note, true, 0);
    CAddSlurTask::ShapeSlur (slur, notes);
    CAddSlurTask::ApplySlurPlayback (slur, m_pScore->GetTrack (m_cursor.m_track));
    if (slur->m_notePct == 0)
        slur->m_notePct = 100;
    slur->FitToNotes (PlaceOf (ChainOf (*m_pTrkBar), gArtist), false, true);
    AddItemRect (slur, m_pTrkBar);
    Update();
}
