#pragma once
#include "tasks/CDragSelect.h"

// "Insert": a rubber band whose release runs the palette's command (m_nextCmd) on what it
// selected. On a click some commands act at once: parentheses (13573) do nothing without a
// selection, the groups palette's brackets (13574, 13575) place a free group at the click, and
// the note-head palette (13615) takes the clicked item.
class CInsertTask : public CDragSelect
{
public:
    CInsertTask (CScore* score, CScoreItem* item, int commandId, const THitInfo& pressHit);
    void EndDrag (TDragInfo* info) override;
};
