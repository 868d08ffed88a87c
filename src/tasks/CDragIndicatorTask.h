#pragma once
#include "tasks/CDragTask.h"

// Drags one of a staff's row indicators ("Drag"): a chord row (0-3), a dynamics row (4-7),
// the slash notation line (8), the time code (9) or a lyric line (10-17); the indicator is
// shown while dragged. The release gives the value to the same staff of the systems the
// modifier keys reach (Command every later system, Option the rest of the page); with Shift the
// row's own items lose their vertical offsets, even without a move.
class CDragIndicatorTask : public CDragTask
{
public:
    bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

private:
    int Indicator() const { return m_hit.kind; }
    // The items of the row of the staff of track `track` in system `line` lose their offsets.
    void ResetRowItems (class CLine* line, int track);
};
