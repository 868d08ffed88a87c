/*
 * Runs a dialog that changes a title text directly in the score, and keeps the earlier text in
 * m_saved. Cancel writes m_saved back; undo and redo swap it with the live text. The text must
 * therefore be read into m_saved before the dialog is set up.
 */
#include "tasks/CEditTitleItemTask.h"
#include <algorithm>
#include "dialogs/CTitleItemDlg.h"
#include "score/CScore.h"

CEditTitleItemTask::CEditTitleItemTask()
{
    m_saved.Clear();
}

bool CEditTitleItemTask::DoDialog()
{
    CScore* s = m_pScore;
    // UndoRedo limits m_param in the same way, so both reach the same text; a value of 7 would
    // mean text 3 in each.
    const int kind = std::clamp (m_param, 0, 3);
    if (s == nullptr)
        return false;
    CTitleItemDlg dlg;
    SetUpdateAll (true);
    s->GetTitleItem (kind, &m_saved);
    AddUpdateKind (5, kind, 0);
    dlg.Init (m_saved, this, kind, s);
    const bool done = dlg.RunPointingAt (GetName(), m_anchor) > 0;
    if (done)
    {
        // a part keeps its own placement and fonts of the title texts
        if (s->GetMainScore() != nullptr)
            if (TPartInfo* part = s->GetOwnPartInfo (nullptr))
            {
                TPartTitlePos& pos = part->m_titleItems[kind];
                pos.allPages = dlg.m_item.allPages;
                pos.x = dlg.m_item.xOffset;
                pos.y = dlg.m_item.yOffset;
                std::copy (std::begin (dlg.m_item.fonts), std::end (dlg.m_item.fonts), std::begin (pos.fonts));
            }
    }
    else
    {
        s->SetTitleItem (kind, m_saved);
        SetUpdateAll (true);
        Update();
    }
    SetUpdateAll (false);
    return done;
}

void CEditTitleItemTask::UndoRedo()
{
    if (m_pScore != nullptr)
    {
        const int kind = std::clamp (m_param, 0, 3);
        TTitleItem live {};
        // After the swap m_saved holds the text just replaced, so the same code serves undo and
        // redo in turn.
        m_pScore->GetTitleItem (kind, &live);
        m_pScore->SetTitleItem (kind, m_saved);
        m_saved = live;
    }
    CCruise::UndoRedo();
}
