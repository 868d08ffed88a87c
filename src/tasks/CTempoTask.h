#pragma once
#include <vector>
#include "items/CTempo.h"
#include "tasks/CCruise.h"

// "Set Tempo" (command 9250): a tempo mark at the cursor, or the mark hit on the page, made
// the tempo of a range of measures. The mark is edited as a working copy held here; while the
// dialog is open on a hit mark the page previews it, and its earlier bytes come back before
// anything is changed. Message thread only.
class CTempoTask : public CCruise
{
public:
    CTempoTask();
    bool DoDialog() override;
    void Execute() override;

    int m_first = 0, m_last = 0; // the range, 0-based
    CTempo m_work;
    CTempo* m_pEdited = nullptr; // the mark being edited in the score, or null
    int m_editedBar = -1;
    int m_clock = 0; // where a new mark goes in the first measure

private:
    // The hit mark when the command came from the item (parameter -1) and it is still a live
    // mark of this score; its measure in bar.
    CTempo* FindHitMark (int& bar);
    int ClockAtCursor();
};
