/*
 * Gives the cursor's system one measure more or fewer, while the systems between it and the last
 * keep their number of visible measures. Execute counts the visible measures of each system,
 * shifts one between the cursor's system and the end of the score, and turns the counts back into
 * real measure counts, hidden ones included, for ApplySystemBreaks.
 */
#include "tasks/CWrapBarTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include <vector>
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"

namespace
{
// Measures a system shows: a multi-measure rest counts once, hidden measures not at all.
int VisibleBars (CScore* s, const CLine& line)
{
    int n = 0;
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars;)
    {
        CBar* bar = s->GetBar (b);
        if (bar == nullptr)
            break;
        if (! bar->IsHidden())
            ++n;
        // Skips the measures a multi-measure rest covers: one of 8 at measure 2 counts once and
        // leads to measure 10.
        b += bar->m_multiBarAmount > 1 ? bar->m_multiBarAmount : 1;
    }
    return n;
}
} // namespace

void CWrapBarTask::Execute()
{
    CScore* s = m_pScore;
    const int change = GetCommand() == kCmdIncreaseMeasuresOnSystem ? 1 : -1;
    const TScoreCursor cursor = *s->ValidateCurrent();
    CPage* page = s->GetPage (cursor.m_page);
    CLine* line = s->GetLine (cursor.m_line);
    if (! CanEditStructure() || s->IsScrollMode() || page == nullptr || page->m_numLines <= 0 || line == nullptr
        || line->m_numBars <= 0 || (change < 0 && line->m_numBars == 1))
    {
        SetUndoable (false);
        return;
    }
    if (! SaveAll())
        ThrowMemError();
    std::vector<int> visible;
    visible.reserve (128);
    for (int i = 0; i < s->GetLineCount(); ++i)
        visible.push_back (VisibleBars (s, *s->GetLine (i)));
    const int at = cursor.m_line;
    visible[(size_t) at] += change;
    if (visible[(size_t) at] == 0)
        return;
    // With barsPerLine 4 and systems of 4, 4 and 3, one fewer on the first gives 3, 4, 4 and one
    // more gives 5, 4, 2. The last system has none after it to trade with, so it starts a new
    // system or gains a new measure.
    const bool last = at == (int) visible.size() - 1;
    if (last)
    {
        if (change < 0)
            visible.push_back (1);
        else if (s->InsertBar (s->GetNumBars()) == nullptr)
            ThrowMemError();
    }
    else if (change < 0)
    {
        if (visible.back() >= s->m_engraver.barsPerLine)
            visible.push_back (1);
        else
            ++visible.back();
    }
    else if (--visible.back() <= 0)
        visible.pop_back();

    // visible counts to measure counts
    std::vector<int> counts;
    const int n = s->GetNumBars();
    int b = 0;
    for (int v : visible)
    {
        const int start = b;
        // Stops right after the v-th visible measure, so hidden ones that follow it open the next
        // system.
        for (int k = 0; k < v && b < n;)
        {
            CBar* bar = s->GetBar (b);
            if (! bar->IsHidden())
                ++k;
            b += bar->m_multiBarAmount > 1 ? bar->m_multiBarAmount : 1;
        }
        b = std::min (b, n);
        if (b == start)
            break;
        counts.push_back (b - start);
    }
    if (b < n && ! counts.empty())
        counts.back() += n - b; // hidden measures at the end stay on the last system
    s->ApplySystemBreaks (ProgramLayoutContext (s), true, counts);
    s->SetCurrentBar (cursor.m_bar, cursor.m_slot);
}
