/*
 * Runs the ordinary band selection, then falls back to gathering staves in m_staves when nothing
 * was selected. The command in m_nextCmd comes from the constructor and is replaced once at least
 * one staff was gathered.
 */
#include "tasks/CDragScaleTask.h"
#include "app/CommandIds.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CSelect.h"
#include "views/PageViewGlobals.h"

CDragScaleTask::CDragScaleTask (CScore* score, CScoreItem* item, int commandId, const THitInfo& pressHit)
{
    SetPressHit (pressHit);
    Begin (score, "Scale Items", item);
    m_nextCmd = commandId;
}

void CDragScaleTask::EndDrag (TDragInfo* info)
{
    CDragSelect::EndDrag (info);
    m_bUndoable = false;
    CSelect* sel = m_pScore->GetSelection();
    if (sel == nullptr || ! sel->IsEmpty())
        return;
    const TRect band = GetBand();
    CScoreItem* clicked = m_cursor.m_pItem;
    m_staves.clear();
    ForEachPageStaff ([&] (CLine* line, int, CStaff* st) {
        bool take = false;
        if (clicked != nullptr && clicked->IsStaff())
            take = clicked == st;
        else
        {
            const CPage* page = line->GetPage();
            const int x = st->GetLeft (page), y = st->GetTopLineY (page, 0);
            // The staff's top left corner decides, with the far edges excluded: x 100 and w 50
            // take 100 to 149. A band without width or height takes none, so a click needs the
            // branch above.
            take = x >= band.x && x < band.x + band.w && y >= band.y && y < band.y + band.h;
        }
        if (take)
            m_staves.push_back (st);
    });
    if (! m_staves.empty())
    {
        TScoreCursor c = m_pScore->GetCursor();
        c.m_pItem = nullptr;
        m_pScore->SetCursor (c);
        m_nextCmd = kCmdScaleItem;
    }
}
