/*
 * Deletes the cursor's page and brings page items, layout and cursor into line with the new
 * numbering. Execute saves first, then handles the page items while the old numbers still hold,
 * removes the page, recalculates and restores the position.
 */
#include "tasks/CDeletePageTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/TError.h"
#include "items/CText.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "views/CScoreView.h"

void CDeletePageTask::Execute()
{
    CScore* s = m_pScore;
    if (s->GetPageCount() <= 1)
    {
        // the only page stays: nothing to undo
        SetUndoable (false);
        return;
    }
    if (! SavePageItems() || ! SaveTracks() || ! SavePages() || ! SaveLines())
        ThrowMemError();
    SetUpdateAll (true);
    // A copy, because the position is needed after the score has changed.
    const TScoreCursor cursor = *s->ValidateCurrent();
    const int p = cursor.m_page;
    const CPage* page = s->GetPage (p);
    const bool wasBlank = page != nullptr && page->m_isBlank != 0;
    // the page's own items go with it (a page text shown on several pages stays); those of
    // later pages follow their page
    for (int i = 0; i < s->GetNumPageItems(); ++i)
    {
        CScoreItem* it = s->GetPageItem (i);
        if (it == nullptr || it->IsDeleted())
            continue;
        const int n = it->GetPageNumber();
        // When page 2 goes, an item on page 3 moves to 2.
        if (n > p)
            it->SetPageNumber (n - 1);
        else if (n == p && ! (it->IsPageText() && static_cast<CText*> (it)->m_location != 0))
            static_cast<CBarItem*> (it)->Delete (nullptr);
    }
    s->DeletePage (ProgramLayoutContext (s), p);
    s->RecalcSystemWidths (ProgramLayoutContext (s));
    if (gScoreView != nullptr)
        gScoreView->SetScore (s);
    s->Recalc (ProgramLayoutContext (s));
    s->SetCurrentBar (std::clamp (cursor.m_bar, 0, s->GetNumBars() - 1), cursor.m_slot);
    // After the last of five pages goes, p is 4 and the view scrolls to index 3.
    if (wasBlank && gScoreView != nullptr)
        gScoreView->ScrollToPage (std::min (p, s->GetPageCount() - 1));
}
