#pragma once
#include "tasks/CEditTool.h"

// "Insert Pedal" (13570 pedal bracket, 13571 line with change notches, 13572 mark and line):
// a pedal line under the notes of the clicked staff, 700 slots long after a click; a drag ends
// it where the pointer is let go.
class CPedalTool : public CEditTool
{
public:
    // The mark a mark-and-line pedal begins with: 0 "Pedal", 1 "Sostenuto", 2 "Una Corda" (the
    // palette's kind menu). The other kinds have no mark and ignore it.
    void SetMarkKind (int kind) { m_markKind = kind; }

    void Drag (TDragInfo* info) override;

protected:
    bool PlaceItem() override;

private:
    int m_markKind = 0;
};
