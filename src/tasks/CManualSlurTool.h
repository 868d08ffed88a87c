#pragma once
#include "tasks/CEditTool.h"

// "Insert Slur" drawn by hand (the "ManualSlurs" preference; 9587, 9588 dashed): a slur from
// the click, above or below the nearest note, whose end follows the drag; at the release it
// is fitted to the notes it spans.
class CManualSlurTool : public CEditTool
{
public:
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

protected:
    bool PlaceItem() override;

private:
    int m_refSPos = 0; // the click's staff position, 7 further out
};
