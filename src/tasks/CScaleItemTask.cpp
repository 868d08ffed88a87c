/*
 * Writes one size percentage to the selected items, or to staves when the command is the staff
 * one. The dialog edits the static percentage, which Execute turns into the stored value. Staves
 * take a separate walk; otherwise the hit item and the page items are handled directly and the
 * remaining selection through DoItem. What is about to change is saved first, and the saved copies
 * are deselected at the end.
 */
#include "tasks/CScaleItemTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/ProgramDrawState.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "dialogs/CPctDlg.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"

int CScaleItemTask::s_percent = 100;

bool CScaleItemTask::DoDialog()
{
    // An item that already has a scale offers its own value, limited to 25-250; an unscaled one
    // leaves the last choice.
    if (m_pScore != nullptr)
        if (CScoreItem* item = m_pScore->GetCursor().m_pItem; item != nullptr && item->GetScalePct() != 0)
            s_percent = juce::jlimit (25, 250, item->GetScalePct());
    CPctDlg dlg (&s_percent);
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Set Scale Factor")) > 0;
}

void CScaleItemTask::Execute()
{
    if (m_pScore == nullptr || m_pScore->IsEmpty())
        return;
    SetAutoDeselect (true);
    m_pct = s_percent == 100 ? 0 : s_percent;
    if (m_cmd == kCmdScaleItem)
    {
        CruiseStaves();
        DeselectSaves();
        SetUpdateAll (true);
        return;
    }
    const TScoreCursor& c = m_pScore->GetCursor();
    if (! SaveTrkBars (c.m_track, c.m_bar, c.m_track, c.m_bar))
        throw kErrOutOfMemory;
    if (CScoreItem* hit = m_hit.item)
    {
        const bool staff = hit->GetStatus() == STAFF_OBJ;
        // A staff's scale reaches beyond one measure, so the whole score is saved; another item
        // needs only its track bar.
        if (staff ? ! SaveAll() : (m_hit.trkBar != nullptr && ! SaveTrkBar (static_cast<CTrkBar*> (m_hit.trkBar))))
            throw kErrOutOfMemory;
        auto* hitTb = m_hit.trkBar != nullptr ? static_cast<CTrkBar*> (m_hit.trkBar) : m_pTrkBar;
        const TItemPlace at = hitTb != nullptr ? ProgramPlace (*hitTb, gArtist) : TItemPlace {};
        // The area is requested before and after the change, since the old and new sizes cover
        // different areas.
        hit->AddUpdateRect (at);
        hit->SetScalePct (m_pct);
        hit->AddUpdateRect (at);
        hit->DeSelect();
        SetChanged (true);
    }
    bool pageItemsSaved = false;
    for (int i = 0; i < m_pScore->GetNumPageItems(); ++i)
    {
        CScoreItem* item = m_pScore->GetPageItem (i);
        if (item == nullptr || item->IsDeleted() || ! item->IsSelected())
            continue;
        // The page items are saved once, at the first selected one, so a score without such a
        // selection makes no copy.
        if (! pageItemsSaved && ! SavePageItems())
            throw kErrOutOfMemory;
        pageItemsSaved = true;
        item = m_pScore->GetPageItem (i);
        item->SetScalePct (m_pct);
        SetChanged (true);
    }
    Cruise();
    DeselectSaves();
}

void CScaleItemTask::DoItem()
{
    if (m_pCurItem == nullptr)
        return;
    const TItemPlace at = ProgramPlace (*m_pTrkBar, gArtist);
    m_pCurItem->AddUpdateRect (at);
    m_pCurItem->AddLinkedUpdateRects();
    m_pCurItem->SetScalePct (m_pct);
    m_pCurItem->AddUpdateRect (at);
    // The mark is set for the RepairBeams call in EndVoice.
    if (m_pCurItem->GetStatus() == BEAM_OBJ)
        static_cast<CBarItem*> (m_pCurItem)->SetRepairMark (true);
    SetChanged (true);
}

void CScaleItemTask::EndVoice()
{
    if (m_pTrkBar != nullptr)
        m_pTrkBar->RepairBeams (ProgramLayoutContext (m_pTrkBar->m_pScore), 1);
}
