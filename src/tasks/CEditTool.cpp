/*
 * Gives the insertion tools their common frame. Start finds the track bar, prepares the drag and
 * calls the derived PlaceItem, which can build a record in m_proto and pass it to Insert. Insert
 * makes the placed record the dragged item, and EndDrag closes the step and places the item
 * automatically.
 */
#include "tasks/CEditTool.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

bool CEditTool::Start (CScore* score, const juce::String& name, int value)
{
    if (! Begin (score, name, nullptr))
        return false;
    // the clicked track bar: the cursor's (a hit test left the hit's when it found no item)
    if (m_pTrkBar == nullptr)
        m_pTrkBar = score->GetTrkBar (m_cursor.m_track, m_cursor.m_bar);
    if (m_pTrkBar == nullptr)
        return false;
    // Part 3 is set ahead of PlaceItem, so a derived tool can still choose another part there.
    DragPart (3);
    m_bBarAttached = true;
    m_toolId = value;
    std::memset (m_proto, 0, sizeof m_proto);
    gArtist->SetGraphics (GetMeasureGraphics());
    return PlaceItem();
}

void CEditTool::DragPart (int part)
{
    m_info.hit.kind = part;
    m_info.hit.part = part;
}

CBarItem* CEditTool::Insert (const CScoreItem& record)
{
    if (! SaveTrkBar (m_pTrkBar))
        ThrowMemError();
    auto* placed = static_cast<CBarItem*> (m_pTrkBar->InsertItem (&record, true));
    if (placed == nullptr)
    {
        // The track bar was saved above, so the failed insertion is rolled back before the error
        // is thrown.
        UndoRedo();
        ThrowMemError();
    }
    m_pPlaced = placed;
    m_pCurItem = placed;
    m_info.pItem = placed;
    m_info.item = placed;
    AddItemRect (placed, m_pTrkBar);
    return placed;
}

void CEditTool::EndDrag (TDragInfo* info)
{
    // Read before the base call, so the item is still at hand should that call change m_pCurItem.
    // Below, the drag info's item comes first and this one is the fallback.
    CScoreItem* placed = m_pCurItem;
    CDragTask::EndDrag (info);
    if (placed != nullptr && m_pTrkBar != nullptr)
    {
        m_pTrkBar->AutoPlaceItem (ProgramLayoutContext (m_pTrkBar->m_pScore), info->pItem != nullptr ? info->pItem : placed);
    }
    m_bUndoable = true;
    Update();
}
