/*
 * Builds the expression in a local buffer, has the measure or the track bar store it, and hands
 * the stored item to the drag that follows. The constructor does the whole insertion, and EndDrag
 * makes it undoable and places it once more. A failed Begin or a missing bar leaves the task
 * refused with nothing inserted.
 */
#include "tasks/CInsertExpression.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include <new>
#include "app/TError.h"
#include "app/TPreferences.h"
#include "items/CExpression.h"
#include "libraries/TExpressionDef.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

CInsertExpression::CInsertExpression (CScore* score, const TExpressionDef& def, bool above) : m_bAbove (above)
{
    if (! Begin (score, "Insert Expression", nullptr) || m_pTrkBar == nullptr || m_pBar == nullptr)
    {
        m_bRefused = true;
        m_bUndoable = false;
        return;
    }
    m_info.hit.part = -32767;
    const TScoreCursor& c = m_cursor;
    // The record with room for the longest text.
    alignas (8) uint8_t bytes[CExpression::kFixedLength + CExpression::kMaxText] {};
    auto* e = new (bytes) CExpression();
    e->IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    e->SetStaff (c.m_staffRow);
    e->Init (def.type, def.playback);
    e->CopyFromLibrary (def);
    e->m_endSlot = 0;
    e->m_vOffset = (int16_t) CExpression::EnteredVOffset (m_bAbove);
    if (m_pTrack != nullptr)
        ApplyTrackExpression (*e, *m_pTrack);
    // Type 1 and all-track items belong to the measure, so the measure is saved and receives them;
    // the save must precede the insertion.
    const bool wholeSystem = e->GetType() == 1 || e->Has (CExpression::kAllTracks);
    CScoreItem* placed = nullptr;
    if (wholeSystem)
    {
        SaveBar (m_pBar->m_number);
        placed = m_pBar->AddItem (e);
    }
    else
    {
        SaveTrkBar (m_pTrkBar);
        placed = m_pTrkBar->InsertItem (e, true);
    }
    // The item was built in a stack buffer, so its destructor is called by hand, ahead of the
    // throw so both paths run it.
    e->~CExpression();
    if (placed == nullptr)
        ThrowMemError();
    m_bBarAttached = ! wholeSystem;
    m_pCurItem = placed;
    m_info.pItem = placed;
    AddTrkBarRect (m_pTrkBar);
}

void CInsertExpression::EndDrag (TDragInfo* info)
{
    m_bUndoable = true;
    CDragTask::EndDrag (info);
    Update();
    if (auto* item = m_pCurItem; item != nullptr && m_pTrkBar != nullptr)
    {
        m_pTrkBar->AutoPlaceItem (ProgramLayoutContext (m_pTrkBar->m_pScore), item, true); // a new expression is always moved clear of the notes
    }
}
