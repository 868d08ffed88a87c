#pragma once
#include "tasks/CEditTool.h"

class CRawNote;

// "Insert Guitar Bend" (the guitar palette from cell 16): a bend, slide or vibrato line, or
// from cell 25 a barre, placed from the note before the click to the note after it (within
// the next measure) and pulled at its end by the drag. A barre of the first kind is dragged
// along the staff only.
class CBendTool : public CEditTool
{
public:
    void MouseDrag (TPoint p) override;

protected:
    bool PlaceItem() override;

private:
    // The line runs from the note before the click to the note after it; with marks instead
    // a slide's heads are marked (after the line was placed: the notes may have moved).
    void AttachToNotes (class CBend* line, bool marks);
    bool m_bHorizontal = false;
};
