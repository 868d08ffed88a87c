/*
 * Puts a first ending with an end repeat over a range of measures and a final ending on the
 * measure after it. Execute settles the range, saves the measures for undo, replaces the endings
 * already there, and renumbers and lays out the score last. A measure has to be saved before its
 * endings are replaced, because the replacement deletes the old ones.
 */
#include "tasks/CAddEndingTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TError.h"
#include "items/CEnding.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "tasks/SaveSystemBars.h"
#include "score/TLayoutContext.h"

namespace
{
// A first ending's end stands this far left of its last bar line (page units).
constexpr int kFirstEndingEnd = -48;

// Saves the measure and, when it holds an ending, the measures that ending covers: replacing
// it takes the end repeat out of its last measure.
bool SaveEndingBars (CScoreTask& task, CScore& s, int bar)
{
    CBar* b = s.GetBar (bar);
    if (b == nullptr || ! task.SaveBar (bar))
        return false;
    // An old ending of span 3 in measure 4 saves measures 4 to 6, cut off at the last measure of
    // the score.
    if (auto* old = static_cast<CEnding*> (b->GetEnding()))
        return task.SaveBars (bar, std::min (s.GetNumBars() - 1, bar + old->GetSpan() - 1));
    return true;
}

CScoreItem* ReplaceEndings (CBar& bar, const CEnding& ending)
{
    // All three kinds go first, so the new ending never stands beside an old ending or repeat in
    // this measure.
    for (int kind : { CJumper::kFirstEnding, CJumper::kFinalEnding, CJumper::kRepeat })
        bar.DeleteJumperOfType (kind);
    CScoreItem* stored = bar.InsertItem (&ending);
    bar.CalcMargins (ProgramLayoutContext (bar.m_pScore));
    bar.LinkItems();
    return stored;
}
} // namespace

void CAddEndingTask::Execute()
{
    CScore* s = m_pScore;
    if (s == nullptr || s->IsEmpty())
        return;
    SetUpdateAll (true);
    const int n = s->GetNumBars();
    const CSelect* sel = s->GetSelection();
    const bool range = sel != nullptr && sel->m_start.track != CSelect::kUnsetStart && sel->m_end.bar >= 0;
    int f = range ? sel->m_start.bar : m_cursor.m_bar;
    if (f < 0 || f >= n)
        f = m_cursor.m_bar;
    if (f < 0 || f >= n)
        return;
    int l = range ? sel->m_end.bar : -1;
    // A missing or unusable end becomes the measure after the start. With 8 measures and the start
    // at index 7, that gives 8, which the next step brings back to 7.
    if (l < f || l >= n)
        l = f + 1;
    l = std::min (l, n - 1);
    if (! SaveSystemBars (*this, *s, f, std::min (l + 1, n - 1)) || ! SaveEndingBars (*this, *s, f))
        throw kErrOutOfMemory;

    CEnding first;
    first.IBarItem (0, 0, 0);
    first.InitJumper (CJumper::kFirstEnding, ProgramLayoutContext (s));
    first.m_endHOffset = kFirstEndingEnd;
    // The length in measures, both ends included: 2 to 3 gives 2.
    first.m_targetBar = (int16_t) (l - f + 1);
    first.m_numPasses = 1;
    const bool placed = ReplaceEndings (*s->GetBar (f), first) != nullptr;
    s->GetBar (l)->AddEndRepeat (ProgramLayoutContext (s));
    // A first ending that reaches the last measure of the score gets no final ending.
    if (placed && l + 1 < n)
    {
        if (! SaveEndingBars (*this, *s, l + 1))
            throw kErrOutOfMemory;
        CEnding final;
        final.IBarItem (0, 0, 0);
        final.InitJumper (CJumper::kFirstEnding, ProgramLayoutContext (s));
        // Overrides the kind that InitJumper was given; the assignments have to follow that call.
        final.m_kind = CJumper::kFinalEnding;
        final.m_numPasses = 2;
        final.SetText ("2.");
        final.m_endHeight = 0;
        final.m_targetBar = 1;
        ReplaceEndings (*s->GetBar (l + 1), final);
    }
    s->Renumber (false);
    s->Relayout (ProgramLayoutContext (s));
    // what undo and redo rebuild for an update-all task
    s->Recalc (ProgramLayoutContext (s));
}
