#pragma once
#include "tasks/CDragSelect.h"

// "Insert Percussion Mark": the drum palette's marks through their commands (13582 for cell 0,
// 13579 for cell 1, 13583 + cell for cells 2-7). A press on a note leaves the note selected
// for the command; a band selects the notes it encloses; a click on empty paper does nothing.
class CDrumTool : public CDragSelect
{
public:
    CDrumTool (CScore* score, CScoreItem* note, const THitInfo& pressHit);
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

    static int CommandOfTool (int tool);

private:
    bool m_bOnNote = false;
};
