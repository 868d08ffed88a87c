#pragma once
#include <algorithm>
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "tasks/CScoreTask.h"

// Saves every measure of the systems that hold measures first to last: a changed margin
// re-justifies its whole system, so the undo needs the widths of all its measures.
inline bool SaveSystemBars (CScoreTask& task, CScore& s, int first, int last)
{
    const int n = s.GetNumBars();
    first = std::clamp (first, 0, n - 1);
    last = std::clamp (last, first, n - 1);
    if (const CLine* line = s.GetBar (first)->GetLine())
        first = std::clamp ((int) line->m_firstBar, 0, first);
    if (const CLine* line = s.GetBar (last)->GetLine())
        last = std::clamp ((int) (line->m_firstBar + line->m_numBars - 1), last, n - 1);
    return task.SaveBars (first, last);
}
