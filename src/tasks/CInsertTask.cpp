/*
 * Runs a selection drag and decides at release what the pending command in m_nextCmd has to work
 * on. A real drag leaves the command as it is; a click may cancel it, carry it out here or select
 * the clicked item for it.
 */
#include "tasks/CInsertTask.h"
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "items/CGroup.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/CSelect.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

CInsertTask::CInsertTask (CScore* score, CScoreItem* item, int commandId, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Insert", item);
    m_nextCmd = commandId;
}

void CInsertTask::EndDrag (TDragInfo* info)
{
    CDragSelect::EndDrag (info);
    // The task itself changes nothing unless a group is placed below, and only that case turns
    // undo back on.
    m_bUndoable = false;
    if (info->moved)
        return;
    CSelect* sel = m_pScore->GetSelection();
    const bool nothing = sel == nullptr || sel->IsEmpty();
    switch (m_nextCmd)
    {
        case kCmdAddParentheses:
            if (nothing)
            {
                if (sel != nullptr)
                    sel->DeselectAll (gArtist);
                m_nextCmd = 0;
            }
            break;
        case kCmdAddBrace:
        case kCmdAddBracket:
            if (nothing && m_pTrkBar != nullptr)
            {
                if (sel != nullptr)
                    sel->DeselectAll (gArtist);
                const TScoreCursor& c = m_cursor;
                CGroup g;
                g.IBarItemAt (InsertRecordAt (c));
                g.SetSubType (gTool == 15 ? 1 : gTool == 13 ? 0 : 2);
                if (gTool != 15 && gTool != 13 && c.m_slot == 0)
                    g.m_startHOffset = -100;
                // The group spans 256 slots but stops at 1023: a click at slot 100 ends at 356,
                // one at 900 ends at 1023.
                g.m_endSlot = (int16_t) std::min (1023, c.m_slot + 256);
                g.m_startSPos = g.m_endSPos = (int16_t) c.m_sPos;
                SaveTrkBar (m_pTrkBar);
                if (m_pTrkBar->InsertItem (&g, true) == nullptr)
                    ThrowMemError();
                m_bUndoable = true;
                // The command is cleared because the group is already in place.
                m_nextCmd = 0;
            }
            break;
        case kCmdSetNoteHead:
            if (nothing && sel != nullptr && m_cursor.m_pItem != nullptr)
                sel->AddItem (m_cursor.m_pItem, m_hit.part, m_cursor.m_pTrkBar, gArtist);
            break;
        default:
            break;
    }
}
