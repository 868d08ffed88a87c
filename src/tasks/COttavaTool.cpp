/*
 * Places an octave line with one click and fits it when the drag ends. PlaceItem works out height,
 * start and end from the notes on the clicked staff, saves the track bar, adds the line and hands
 * it over to the drag. EndDrag fits the line to its final position before the base class finishes.
 */
#include "tasks/COttavaTool.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/TError.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

bool COttavaTool::PlaceItem()
{
    const bool above = m_toolId != kCmdOttavaBelow;
    const int row = m_cursor.m_staffRow;
    CStaff* st = m_pStaff;
    const CPage* page = GetStaffPage();
    // The line starts 500 from the staff and is only pushed further out. Down is positive, so
    // above the staff the smallest offset wins: notes at -300 and -620 give -620.
    int vOffset = above ? -500 : 500;
    int last = -1;
    const TRecordChain chain = ChainOf (*m_pTrkBar);
    for (CScoreItem* it = nullptr; st != nullptr && m_pTrkBar->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CNote*> (it);
        if (note->GetStaff() != row)
            continue;
        const int pos = note->GetAttachSPos (chain.staff, TrackTypeOf (chain), above, false, m_pTrkBar) + (above ? 4 : -4);
        const int offset = st->YToOffset (page, st->SPosToY (page, pos, row, 0), row); // down positive
        vOffset = above ? std::min (vOffset, offset) : std::max (vOffset, offset);
        last = std::max (last, (int) note->GetSlot());
    }
    // a line begun over a note starts at that note: it is the first one the line shifts
    int slot = m_cursor.m_slot;
    if (m_pBar != nullptr)
    {
        const int reach = m_pBar->DistanceToSlots (m_pScore->ScaleToScreen (28), st);
        int nearest = -1;
        // Only notes on this staff within 28 screen units count, and of two equally near ones the
        // first found is kept.
        for (CScoreItem* it = nullptr; m_pTrkBar->GetNextNoteAll (it);)
            if (auto* note = static_cast<CNote*> (it); note->GetStaff() == row && std::abs (note->GetSlot() - slot) <= reach
                                                         && (nearest < 0 || std::abs (note->GetSlot() - slot) < std::abs (nearest - slot)))
                nearest = note->GetSlot();
        if (nearest >= 0)
            slot = nearest;
    }
    int endSlot = slot + 250;
    if (last >= 0 && m_pBar != nullptr)
        endSlot = last + m_pBar->DistanceToSlots (m_pScore->ScaleToScreen (28), st);
    // The end never lies before the start or beyond slot 1023: a start at 900 on a staff without
    // notes gives 1150, cut to 1023.
    endSlot = std::clamp (endSlot, slot, 1023);
    if (! SaveTrkBar (m_pTrkBar))
        ThrowMemError();
    COttava* o = m_pScore->AddOttava (m_cursor.m_bar, slot, m_cursor.m_bar, endSlot, m_cursor.m_track, vOffset, above ? 0 : 1,
                                      true, true, true, true, 0, row);
    if (o == nullptr)
    {
        // The track bar was already saved, so that step is taken back before the error is thrown.
        UndoRedo();
        ThrowMemError();
    }
    m_pPlaced = o;
    m_pCurItem = o;
    m_info.pItem = o;
    AddItemRect (o, m_pTrkBar);
    DragPart (2);
    return true;
}

void COttavaTool::EndDrag (TDragInfo* info)
{
    if (m_pCurItem != nullptr && m_pCurItem->GetStatus() == OTTAVA_OBJ && m_pTrkBar != nullptr)
    {
        m_pTrkBar->FitOttava (static_cast<COttava*> (m_pCurItem));
    }
    CEditTool::EndDrag (info);
}
