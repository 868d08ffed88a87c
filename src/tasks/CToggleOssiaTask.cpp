/*
 * Flips the ossia flag above or below the cursor's track, in the selected measures or else the
 * cursor's. Each measure flips by itself, so a mixed range comes out inverted. Switching on only
 * sets the flag; switching off also deletes the items on that ossia's staves.
 */
#include "tasks/CToggleOssiaTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include "app/TError.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"

void CToggleOssiaTask::Execute()
{
    if (! CanEditStructure())
    {
        // Makes the runner drop the task instead of listing an empty undo step.
        SetUndoable (false);
        return;
    }
    CScore* s = m_pScore;
    const TScoreCursor c = *s->ValidateCurrent();
    int first = c.m_bar, last = c.m_bar;
    int f = -1, l = -1;
    if (s->GetSelection() != nullptr && s->GetSelection()->GetSelectedBarRange (&f, &l))
    {
        first = f;
        last = l;
    }
    SetAutoDeselect (true);
    const bool above = GetCommand() == kCmdOssiaAbove;
    // The first of two staves: 3 and 4 above, 5 and 6 below.
    const int firstStaff = above ? 3 : 5;
    for (int b = first; b <= last; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (c.m_track, b);
        if (tb == nullptr)
            continue;
        if (! SaveTrkBar (c.m_track, b))
            ThrowMemError();
        // The track bar is packed: its flags are copied, never bound by reference.
        const int32_t flag = above ? tb->m_ossiaAbove : tb->m_ossiaBelow;
        // Any nonzero flag counts as on and becomes 0.
        const int32_t next = flag == 0 ? 1 : 0;
        if (above)
            tb->m_ossiaAbove = next;
        else
            tb->m_ossiaBelow = next;
        if (flag == 0)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (! item->IsDeleted() && (item->GetStaff() == firstStaff || item->GetStaff() == firstStaff + 1))
                item->Delete (ProgramLayoutContext (tb->m_pScore), tb);
        }
    }
    if (CSelect* sel = s->GetSelection())
    {
        sel->ClearSelection();
        sel->DeselectAll (gArtist);
    }
}
