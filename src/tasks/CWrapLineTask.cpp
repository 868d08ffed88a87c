/*
 * Adds or removes a system on the cursor's page by changing the page's system count, then has
 * FormatPages lay the score out again. Tracks, pages and systems are saved before the first
 * change, so a failed save throws while the score is still as it was. Adding on the last page is
 * the one case that also creates a system and measures.
 */
#include "tasks/CWrapLineTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"

void CWrapLineTask::Execute()
{
    CScore* s = m_pScore;
    const TScoreCursor cursor = *s->ValidateCurrent();
    CPage* page = s->GetPage (cursor.m_page);
    const bool more = GetCommand() == kCmdIncreaseSystemsOnPage;
    // a page of no system or one keeps it
    if (! CanEditStructure() || s->IsScrollMode() || page == nullptr || (! more && page->m_numLines <= 1))
    {
        SetUndoable (false);
        return;
    }
    if (! SaveTracks() || ! SavePages() || ! SaveLines())
        ThrowMemError();
    SetUpdateAll (true);
    SetLayoutChanged (true);
    const int lastPage = s->GetPageCount() - 1;
    if (cursor.m_page == lastPage)
    {
        if (more)
        {
            // Read before InsertLine, after which the last system would be the new one.
            const int n = s->GetLine (s->GetLineCount() - 1)->m_numBars;
            CLine* added = s->InsertLine (s->GetLineCount(), page);
            if (added == nullptr)
                ThrowMemError();
            added->m_firstBar = s->GetNumBars();
            s->Renumber (false);
            if (s->InsertBars (ProgramLayoutContext (s), s->GetNumBars(), n, true) == nullptr)
                ThrowMemError();
        }
        else
            --page->m_numLines;
    }
    else if (more)
        ++page->m_numLines;
    else
    {
        // The removed system passes to the following page: counts of 5 and 4 become 4 and 5.
        --page->m_numLines;
        if (CPage* next = s->GetPage (cursor.m_page + 1))
            ++next->m_numLines;
    }
    s->FormatPages (ProgramLayoutContext (s), true, true, nullptr);
}
