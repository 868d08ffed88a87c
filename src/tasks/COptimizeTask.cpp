/*
 * Shows or hides staves system by system and then lays out the pages again. DoDialog collects the
 * mode and the wanted staves and saves the whole score; Execute applies them to the cursor's
 * system alone or to all systems from it on.
 */
#include "tasks/COptimizeTask.h"
#include "commands/ProgramLayoutContext.h"
#include "dialogs/COptimizeDlg.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

namespace
{
void SetStaffShown (CStaff* st, bool on)
{
    if (st != nullptr)
        st->m_flags = (uint16_t) (on ? st->m_flags | CStaff::kVisible : st->m_flags & ~CStaff::kVisible);
}
} // namespace

bool COptimizeTask::DoDialog()
{
    // A score that has a main score of its own is refused.
    if (! CanEditStructure() || m_pScore->GetMainScore() != nullptr)
        return false;
    COptimizeDlg dlg;
    dlg.m_pMain = m_pScore;
    dlg.m_pVisible = &m_visible;
    dlg.m_pMode = &m_mode;
    dlg.m_cursorLine = m_curLine;
    SetUpdateAll (true);
    dlg.CreateControls();
    if (dlg.RunModal (TRANS ("Hide/Show Staves")) <= 0)
        return false;
    return SaveAll();
}

void COptimizeTask::Execute()
{
    CScore& s = *m_pScore;
    const int lines = s.GetLineCount();
    if (m_mode == 1 || m_mode == 2)
    {
        const int from = s.IsScrollMode() ? 0 : m_curLine, to = s.IsScrollMode() ? 0 : lines - 1;
        for (int l = from; l <= to; ++l)
            if (CLine* line = s.GetLine (l))
            {
                if (m_mode == 1)
                    line->HideEmptyStaves();
                else
                    line->ShowAllStaves();
            }
    }
    else if (CLine* line = s.GetLine (m_curLine))
    {
        // Tracks beyond the end of m_visible keep their present state.
        for (int t = 0; t < s.GetNumTracks() && (size_t) t < m_visible.size(); ++t)
            SetStaffShown (line->GetStaff (t), m_visible[(size_t) t] != 0);
        // A system must not end up without a staff, so the first one is shown again.
        if (line->CountVisibleStaves() == 0)
            SetStaffShown (line->GetStaff (0), true);
        line->LayoutStaves();
    }
    s.FormatPages (ProgramLayoutContext (&s), true, false, nullptr);
    // The cursor is set again to its own position once the pages have been laid out.
    const TScoreCursor& c = s.GetCursor();
    s.SetCurrent (c.m_track, c.m_staffRow, c.m_bar, c.m_clock);
}
