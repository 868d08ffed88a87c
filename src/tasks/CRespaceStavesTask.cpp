/*
 * Resets staff distances in a scope chosen by the dialog's static options: one staff, one system,
 * one page or each page. Execute saves the whole score before the first change and notes the
 * affected pages in a byte list. The optional refill and spreading passes run afterwards and use
 * that list to pick their pages.
 */
#include "tasks/CRespaceStavesTask.h"
#include "commands/ProgramLayoutContext.h"
#include <vector>
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "dialogs/CRespaceDlg.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"

bool CRespaceStavesTask::DoDialog()
{
    // A null or empty score is refused here, and Execute relies on that: it uses m_pScore without
    // a test of its own.
    if (! CanEditStructure())
        return false;
    CRespaceDlg dlg;
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Re-space Staves")) > 0;
}

void CRespaceStavesTask::Execute()
{
    CScore* s = m_pScore;
    // One mark per page, at least one; scroll mode gets four. The mark helper drops page numbers
    // outside this size.
    std::vector<uint8_t> marked ((size_t) std::max (s->IsScrollMode() ? 4 : s->GetPageCount(), 1), 0);
    if (! SaveAll())
        ThrowMemError();
    SetLayoutChanged (true);
    SetUpdateAll (true);
    const TScoreCursor& c = m_cursor;
    const auto mark = [&marked] (int page) {
        if (page >= 0 && page < (int) marked.size())
            marked[(size_t) page] = 1;
    };
    switch (CRespaceDlg::s_scope)
    {
        case 0:
            if (CLine* line = s->GetLine (c.m_line))
                line->ResetStaffSpacing (c.m_track);
            mark (c.m_page);
            break;
        case 1:
            if (CLine* line = s->GetLine (c.m_line))
            {
                // the first system keeps its distance to the page top
                if (c.m_line > 0)
                    line->SetVOffset (s->m_engraver.systemSpace);
                for (int t = 0; t < s->GetNumTracks(); ++t)
                    line->ResetStaffSpacing (t);
            }
            mark (c.m_page);
            break;
        case 2:
            if (CPage* page = s->GetPage (c.m_page))
                page->ResetStaffSpacing (ProgramLayoutContext (page->m_pScore));
            mark (c.m_page);
            break;
        default:
            for (int p = 0; p < s->GetPageCount(); ++p)
            {
                s->GetPage (p)->ResetStaffSpacing (ProgramLayoutContext (s));
                mark (p);
            }
            break;
    }
    if (CRespaceDlg::s_reflow)
    {
        if (gPrefs.m_bAutoSpace != 0)
            for (int l = 0; l < s->GetLineCount(); ++l)
                for (int t = 0; t < s->GetNumTracks(); ++t)
                    s->GetLine (l)->CalcStaffExtents (ProgramLayoutContext (s), t, false);
        // A marked page is emptied by setting its system count to zero, which has to happen before
        // FormatPages distributes the systems again.
        for (int p = 0; p < s->GetPageCount() && p < (int) marked.size(); ++p)
            if (marked[(size_t) p] != 0)
                s->GetPage (p)->m_numLines = 0;
        s->FormatPages (ProgramLayoutContext (s), true, false, nullptr);
    }
    // FormatPages may have changed the page count, so it is read again here; pages beyond the
    // list's size are not spread.
    if (CRespaceDlg::s_fill)
        for (int p = 0; p < s->GetPageCount() && p < (int) marked.size(); ++p)
            if (marked[(size_t) p] != 0)
                s->GetPage (p)->JustifyVertically (ProgramLayoutContext (s), false); // spreads pages of 9 staves or more
}
