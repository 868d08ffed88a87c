/*
 * Writes one staff map, edited in a dialog, into the selected track bars of a range. DoDialog
 * fixes the range and reads the starting values; Execute walks the same range and copies
 * m_staffMap into each selected track bar, saving the track bar first for undo.
 */
#include "tasks/CTrkLineMapTask.h"
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"

bool CTrkLineMapTask::DoDialog()
{
    if (! CanEditStructure())
        return false;
    CScore* s = m_pScore;
    CSelect* sel = s->GetSelection();
    if (sel == nullptr || ! sel->GetSelectedArea (m_firstTrack, m_firstBar, m_lastTrack, m_lastBar))
    {
        m_firstTrack = m_lastTrack = gDocManager.GetCurrentTrackIndex();
        m_firstBar = m_lastBar = gDocManager.GetCurrentBarIndex();
        // Execute skips track bars that are not selected, so without this the cursor's own would
        // be passed over.
        if (sel != nullptr)
            sel->SelectTrkBar (m_firstTrack, -32767, m_firstBar);
    }
    CTrkBar* first = s->GetTrkBar (m_firstTrack, m_firstBar);
    if (first == nullptr)
        return false;
    m_staffMap.use = first->m_bUseStaffMap;
    m_staffMap.startOffset = first->m_staffMapStart;
    m_staffMap.endOffset = first->m_staffMapEnd;
    m_staffMap.lineMap = first->m_lineMap;
    // The dialog starts from the first track's values alone: the map from its first measure, the
    // clef from its last, where Execute will put it.
    const CTrkBar* last = s->GetTrkBar (m_firstTrack, m_lastBar);
    m_staffMap.clefAtEnd = (uint8_t) (last != nullptr ? last->m_bClefAtEnd & 1 : 0);
    CLineMapBarDlg dlg;
    dlg.Setup (m_staffMap);
    if (dlg.RunAtPoint (TRANS ("Staff Map"), gDocManager.GetCursorScreenPoint (1)) <= 0)
        return false;
    m_staffMap = dlg.m_map;
    return true;
}

void CTrkLineMapTask::Execute()
{
    SetUpdateAll (true);
    for (int t = m_firstTrack; t <= m_lastTrack; ++t)
        for (int b = m_firstBar; b <= m_lastBar; ++b)
        {
            CTrkBar* tb = m_pScore->GetTrkBar (t, b);
            // The range is a rectangle, and track bars inside it may be missing or not selected.
            if (tb == nullptr || ! tb->IsStaffSelected (-32767))
                continue;
            if (! SaveTrkBar (t, b))
                ThrowMemError();
            tb->m_bUseStaffMap = m_staffMap.use;
            tb->m_staffMapStart = m_staffMap.startOffset;
            tb->m_staffMapEnd = m_staffMap.endOffset;
            tb->m_lineMap = m_staffMap.lineMap;
            // the clef at the end belongs to the range's last measure only
            tb->m_bClefAtEnd = (uint8_t) (m_staffMap.clefAtEnd != 0 && b == m_lastBar ? 1 : 0);
        }
}
