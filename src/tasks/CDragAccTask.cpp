/*
 * Each drag step shifts the accidental and repaints the note; the system is respaced only at the
 * release.
 */
#include "tasks/CDragAccTask.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/ScoreTypes.h"
#include "commands/ProgramLayoutContext.h"

void CDragAccTask::Drag (TDragInfo* info)
{
    CScoreItem* item = m_pCurItem;
    if (item == nullptr || item->GetStatus() != NOTE_OBJ)
        return;
    // Division drops the remainder: dx of -10 adds 2, while -3 adds nothing. Clamping prevents
    // wrapping in the byte.
    if (CHead* h = static_cast<CRawNote*> (item)->GetHead (m_hit.part))
        h->accOffset = (uint8_t) std::clamp ((int) h->accOffset - info->dx / 4, 0, 255);
    AddItemRect (item, m_pTrkBar);
    Update();
}

void CDragAccTask::EndDrag (TDragInfo* info)
{
    CDragTask::EndDrag (info);
    if (gPrefs.m_bAutoSpace != 0 && m_pBar != nullptr)
        RespaceSystemOf (m_pBar->m_number);
}
