/*
 * Regroups measures into systems, either through break marks or by moving measure counts between
 * neighbouring lines. Execute stops if the structure may not be edited, takes the undo copy and
 * picks the operation by command. SplitSystem and CombineSystems edit the lines themselves, then
 * renumber, recalculate and format before UpdatePagesFromCursor refreshes the cursor's page and
 * those after it; EnterBreak leaves the regrouping to SetBarBreak.
 */
#include "tasks/CBreaksTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/TLayoutContext.h"

namespace
{
// Added to the end offset of the upper system in a split, on top of the width its moved measures
// took up.
constexpr int kEndGap = 600;
}

void CBreaksTask::Execute()
{
    if (! CanEditStructure())
    {
        SetUndoable (false);
        return;
    }
    if (! SaveAll())
        ThrowMemError();
    SetUpdateAll (true);
    switch (GetCommand())
    {
        case kCmdSplitSystemAfterMeasure: SplitSystem(); break;
        case kCmdCombineWithNextSystem: CombineSystems(); break;
        default: EnterBreak(); break;
    }
}

void CBreaksTask::EnterBreak()
{
    CScore* s = m_pScore;
    const TScoreCursor c = *s->ValidateCurrent();
    if (! SaveBar (c.m_bar) || ! SaveTrkBar (c.m_track, c.m_bar))
        ThrowMemError();
    int first = c.m_bar, last = c.m_bar;
    const int cmd = GetCommand();
    int kind = cmd == kCmdPageBreakAfterMeasure ? 1 : cmd == kCmdSystemBreakAfterMeasure ? 2 : 3;
    // Only making measures into a system uses the selected range; page and system breaks apply to
    // the cursor's measure alone.
    if (kind == 3 && s->GetSelection() != nullptr)
    {
        int f = -1, l = -1;
        if (s->GetSelection()->GetSelectedBarRange (&f, &l))
        {
            first = f;
            last = l;
        }
    }
    if (c.m_line + 1 < s->GetLineCount())
        if (CLine* next = s->GetLine (c.m_line + 1))
        {
            next->m_split = 0;
            next->CalcNameWidth (ProgramLayoutContext (s));
        }
    // Repeating a break removes it: a page break on a measure that already has value 1 turns into
    // kind 0. A system break on that same measure stays kind 2 and is passed on as a new break.
    const int present = s->GetBar (c.m_bar)->m_lineBreak;
    if ((kind == 1 && present == 1) || (kind == 2 && present == 2))
        kind = 0;
    // The last argument is a count that includes both ends: measures 4 to 7 give 4.
    s->SetBarBreak (ProgramLayoutContext (s), kind, c.m_track, first, last - first + 1);
}

void CBreaksTask::UpdatePagesFromCursor()
{
    for (int p = std::max (0, m_pScore->ValidateCurrent()->m_page); p < m_pScore->GetPageCount(); ++p)
        m_pScore->UpdatePageSystems (ProgramLayoutContext (m_pScore), p);
}

void CBreaksTask::SplitSystem()
{
    CScore* s = m_pScore;
    const TScoreCursor c = *s->ValidateCurrent();
    CLine* line = s->GetLine (c.m_line);
    CBar* bar = s->GetBar (c.m_bar);
    if (line == nullptr || bar == nullptr || c.m_bar + 1 >= line->m_firstBar + line->m_numBars)
    {
        // the cursor's measure ends its system: nothing to split
        SetUndoable (false);
        return;
    }
    m_name = TRANS ("Split System");
    // Both offsets are measured while the system still has its full extent, and converted from
    // screen to score units. The left one later indents the new system to where the upper one
    // stops.
    const int x = bar->GetRight();
    const int leftOffset = (int) s->ScreenToScaleF ((float) (x - line->GetLeft()));
    const int rightOffset = (int) s->ScreenToScaleF ((float) (line->GetRight() - x));
    // With a system of 4 measures starting at 8 and the cursor on 9, kept is 2 and rest is 2, and
    // the new system starts at measure 10.
    const int kept = c.m_bar + 1 - line->m_firstBar;
    const int rest = line->m_numBars - kept;
    // the new system goes on the cursor's page (InsertLine counts it there)
    CLine* added = s->InsertLine (c.m_line + 1, nullptr);
    if (added == nullptr)
        ThrowMemError();
    line = s->GetLine (c.m_line); // the array may have moved
    line->m_numBars = kept;
    line->m_numPhysicalBars = line->GetNumBars (false);
    line->m_endHOffset = rightOffset + kEndGap;
    added->m_firstBar = c.m_bar + 1;
    added->m_hOffset = leftOffset;
    added->m_rightEdgeGap = 0;
    added->m_numBars = rest;
    added->m_numPhysicalBars = added->GetNumBars (false);
    added->m_split = 1;
    // The first measure of the new system carries the split mark; CombineSystems clears it on that
    // same measure.
    s->GetBar (c.m_bar + 1)->m_flags |= CBar::kSplitSystem;
    s->Renumber (false);
    s->Recalc (ProgramLayoutContext (s));
    s->FormatPages (ProgramLayoutContext (s), false, false, nullptr);
    // Both halves are laid out again after the pages are formatted, the upper one first.
    for (int i : { c.m_line, c.m_line + 1 })
        if (CLine* l = s->GetLine (i))
        {
            l->UpdateGeometry (ProgramLayoutContext (l->m_pScore));
            l->LayoutStaves();
        }
    UpdatePagesFromCursor();
}

void CBreaksTask::CombineSystems()
{
    CScore* s = m_pScore;
    const TScoreCursor c = *s->ValidateCurrent();
    CLine* line = s->GetLine (c.m_line);
    CLine* next = s->GetLine (c.m_line + 1);
    if (line == nullptr || next == nullptr)
    {
        SetUndoable (false);
        return;
    }
    m_name = TRANS ("Combine Systems");
    // The counts and the first measure of the next system are read before DeleteLine removes it;
    // next must not be used after that call.
    line->m_numBars += next->m_numBars;
    line->m_numPhysicalBars += next->m_numPhysicalBars;
    // Removes the end offset that a split leaves on the upper system, so the combined line is no
    // longer shortened by it.
    line->m_endHOffset = 0;
    line->UpdateGeometry (ProgramLayoutContext (line->m_pScore));
    if (CBar* first = s->GetBar (next->m_firstBar))
        first->m_flags &= (uint16_t) ~CBar::kSplitSystem;
    s->DeleteLine (c.m_line + 1, false);
    s->Renumber (false);
    s->Recalc (ProgramLayoutContext (s));
    s->FormatPages (ProgramLayoutContext (s), true, false, nullptr);
    UpdatePagesFromCursor();
}
