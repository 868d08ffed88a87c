/*
 * Turns the dragged band into a range of staves and gives that range one bracket kind in each
 * system. EndDrag finds the staves from two corners of the band, saves the lines, and leaves
 * scroll mode while the brackets change. An empty band, a press that did not move or a top corner
 * with no system found drops the undo step before anything is saved or changed.
 */
#include "tasks/CBracketTool.h"
#include <algorithm>
#include "commands/CDocManager.h"
#include "commands/ProgramLayoutContext.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "panels/tools/TToolState.h"

CBracketTool::CBracketTool (CScore* score, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Insert Bracket", nullptr);
}

void CBracketTool::EndDrag (TDragInfo* info)
{
    const TRect r = GetBand();
    const juce::Rectangle<int> band (r.x, r.y, r.w, r.h);
    if (band.getWidth() <= 0 || band.getHeight() <= 0 || ! info->moved)
    {
        m_bUndoable = false;
        return;
    }
    const int top = std::min (band.getY(), band.getBottom()), bottom = std::max (band.getY(), band.getBottom());
    TScoreCursor a = m_pScore->GetCursor(), b = a;
    a.m_page = b.m_page = m_curPage;
    m_pScore->FindStaffAt ({ band.getX(), top }, &a);
    m_pScore->FindStaffAt ({ band.getRight(), bottom }, &b);
    if (a.m_pLine == nullptr)
    {
        m_bUndoable = false;
        return;
    }
    const int first = a.m_track;
    // A band that ends in another system runs to the last staff of the first one: from track 1 in
    // a system of 4 staves, the range is 1 to 3.
    const int last = b.m_line == a.m_line ? std::max (first, b.m_track) : a.m_pLine->m_numStaves - 1;
    int kind = 127;
    switch (gTool)
    {
        case 9: kind = 3; break;
        case 10: kind = 2; break;
        case 11: kind = 1; break;
        case 12: kind = 4; break;
        default: break;
    }
    // Taken after the early returns and before the switch of scroll mode, so the copy holds the
    // lines as they were.
    SaveLines();
    const bool scroll = m_pScore->IsScrollMode();
    if (scroll)
        m_pScore->SetScrollMode (ProgramLayoutContext (m_pScore), false, false);
    // One staff already inside a bracket is enough to keep the existing brackets and add the new
    // one to them. Otherwise the old entries of these staves are cleared first. The answer comes
    // from the band's first system and is used for all systems.
    bool nested = false;
    for (int i = first; i <= last && ! nested; ++i)
        nested = a.m_pLine->IsInBracket (i);
    for (int l = 0; l < m_pScore->GetLineCount(); ++l)
    {
        CLine* line = m_pScore->GetLine (l);
        if (line == nullptr)
            continue;
        if (! nested)
            for (int i = first; i <= last; ++i)
                if (CStaff* st = line->GetStaff (i))
                    for (auto& br : st->m_brackets)
                        br.type = 0;
        line->SetBracket (ProgramLayoutContext (line->m_pScore), kind, first, last);
    }
    if (scroll)
        m_pScore->SetScrollMode (ProgramLayoutContext (m_pScore), true, false);
    m_bUndoable = true;
    m_bUpdateAll = true;
    gDocManager.Repaint (false);
    Update();
}
