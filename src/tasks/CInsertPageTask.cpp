/*
 * Inserts either a page of empty measures or a blank page beside the cursor's page. DoDialog
 * collects the choices and the page index, and Execute saves everything, inserts, puts the cursor
 * back on a valid measure and then recalculates and refreshes the view.
 */
#include "tasks/CInsertPageTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "dialogs/CAddPageDlg.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "views/CScoreView.h"

bool CInsertPageTask::DoDialog()
{
    if (! CanEditStructure() || m_pScore->IsScrollMode())
        return false;
    const int cmd = GetCommand();
    CAddPageDlg dlg (cmd);
    // The dialog's before or after choice is read back from this global, so it is reset first to
    // keep an earlier answer from leaking in.
    gInsertPageAfter = false;
    dlg.CreateControls();
    if (dlg.RunModal (cmd == kCmdInsertBlankPage ? TRANS ("Insert Blank Page") : TRANS ("Insert Page")) <= 0)
        return false;
    m_bAfter = gInsertPageAfter;
    m_addToPage = dlg.m_addToPage;
    m_page = m_pScore->ValidateCurrent()->m_page;
    return true;
}

void CInsertPageTask::Execute()
{
    CScore* s = m_pScore;
    // pages, systems and measures come and go: everything is kept whole
    if (! SavePageItems() || ! SaveTracks() || ! SavePages() || ! SaveLines())
        ThrowMemError();
    SetUpdateAll (true);
    const TScoreCursor cursor = *s->ValidateCurrent();
    int bar = cursor.m_bar;
    // Index of the new page: next to page 3 it is 4 when inserted after, and 3 when inserted
    // before.
    const int p = m_bAfter ? m_page + 1 : m_page;
    const bool blank = GetCommand() == kCmdInsertBlankPage;
    if (blank)
    {
        if (s->InsertBlankPage (m_page, m_bAfter) == nullptr)
            ThrowMemError();
        if (m_addToPage != 0)
            s->AddBlankPageTexts (p, m_addToPage == 2);
        // the pages keep their systems: reflowed, music that fits earlier would close the
        // new page up again
        s->FormatPages (ProgramLayoutContext (s), false, true, nullptr);
    }
    else
    {
        // If the score grows from 40 to 48 measures in front of the cursor, measure 10 becomes 18.
        const int barsBefore = s->GetNumBars();
        if (! s->InsertPageWithBars (ProgramLayoutContext (s), m_page, m_bAfter))
            ThrowMemError();
        if (m_bAfter)
            bar = s->GetFirstBarOfPage (p);
        else
            bar += s->GetNumBars() - barsBefore; // the cursor's measure moved on
    }
    s->SetCurrentBar (std::clamp (bar, 0, s->GetNumBars() - 1), cursor.m_slot);
    s->RecalcSystemWidths (ProgramLayoutContext (s));
    if (gScoreView != nullptr)
        gScoreView->SetScore (s);
    s->Recalc (ProgramLayoutContext (s));
    if (blank && gScoreView != nullptr)
        gScoreView->ScrollToPage (p);
}
