#pragma once
#include "tasks/CDragSelect.h"

// "Insert Mark": the articulation, ornament, jazz or guitar palette's mark (or, from the graphics
// palette's symbol tool, a mark showing the chosen symbol). A press on a note or rest adds the
// mark to it and the drag adjusts it; a press elsewhere is a rubber band whose notes then get the
// mark through "Add Mark" (13613); a plain click on empty paper places the mark as a free symbol.
class CMarkTool : public CDragSelect
{
public:
    // note: the note or rest hit, or null; pressHit: the page's hit of the press. IsRefused: the
    // mark could not be added.
    CMarkTool (CScore* score, CScoreItem* note, int command, const THitInfo& pressHit);
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

private:
    // The mark just added (the note's last), null without a note.
    struct TMark* LastMark() const;
    // A free symbol for the palette's cell at the click; false with another palette.
    bool InsertFreeSymbol();
    bool m_bOnNote = false;
};
