/*
 * Turns a press with the percussion palette into the mark command to run next, chosen from gTool
 * in the constructor. A press on a note turns off dragging and the undo step, while any other
 * press hands both to the band selection of CDragSelect.
 */
#include "tasks/CDrumTool.h"
#include "app/CommandIds.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "views/PageViewGlobals.h"

int CDrumTool::CommandOfTool (int tool)
{
    if (tool == 0)
        return kCmdDrumHeadMark;
    if (tool == 1)
        return kCmdParenthesesByValue;
    // Cell 2 gives 13585 and cell 7 gives 13590.
    return tool + 13583;
}

CDrumTool::CDrumTool (CScore* score, CScoreItem* note, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Insert Percussion Mark", note);
    m_bBarAttached = true;
    if (note != nullptr && m_info.hit.trkBar != nullptr)
        m_pTrkBar = static_cast<CTrkBar*> (m_info.hit.trkBar);
    m_nextCmd = CommandOfTool (gTool);
    m_bOnNote = note != nullptr && (note->IsNote() || note->IsRawNote());
    if (! m_bOnNote)
        m_pCurItem = nullptr;
}

void CDrumTool::Drag (TDragInfo* info)
{
    if (! m_bOnNote)
        CDragSelect::Drag (info);
}

void CDrumTool::EndDrag (TDragInfo* info)
{
    if (m_bOnNote)
    {
        // the press selected the note: the command marks it (pushing an empty step here would
        // leave an undo entry that changes nothing)
        m_bUndoable = false;
        return;
    }
    CDragSelect::EndDrag (info);
    // Without movement the band enclosed nothing, so clearing m_nextCmd keeps the mark command
    // from running.
    if (! info->moved)
        m_nextCmd = 0;
}
