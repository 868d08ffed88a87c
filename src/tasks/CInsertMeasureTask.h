#pragma once
#include "tasks/CCruise.h"

// "Insert Measure(s)" (commands 9216 with its dialog, 9217 before and 9218 after the cursor's
// measure) and "Delete Measure(s)" (9219): whole measures, one column of every track, go in
// or out. Spanning items that cross the start of the range are repaired first; a deletion
// carries a clef and a key changed inside the range past it. Undo and redo exchange the whole
// track and measure arrays, the systems and the pages. Message thread only.
class CInsertMeasureTask : public CCruise
{
public:
    bool DoDialog() override;
    void Execute() override;

    bool m_bInsert = true;
    int m_firstBar = 0; // the first measure inserted (the new ones take this index) or deleted
    int m_lastBar = 0;  // last measure of a deletion
    int m_count = 1;

private:
    void RepairSpanners();
    bool MovePedalPoints (class CPedal& pedal, int start) const;
    void CarryClefsAndKeys();
};
