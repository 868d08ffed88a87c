/*
 * Runs the header or footer dialog on the live score and keeps the earlier record in m_saved,
 * which serves both Cancel and undo.
 */
#include "tasks/CEditHeaderTask.h"
#include <algorithm>
#include "dialogs/CHeaderItemDlg.h"
#include "score/CScore.h"

CEditHeaderTask::CEditHeaderTask() = default;

bool CEditHeaderTask::DoDialog()
{
    CScore* s = m_pScore;
    // Out-of-range parameters are pulled to the nearest index, so 5 edits footer 3.
    const int index = std::clamp (m_param, 0, 3);
    if (s == nullptr)
        return false;
    CHeaderItemDlg dlg;
    s->GetHeaderFooter (index, &m_saved);
    AddUpdateKind (6, index, 0);
    dlg.Init (m_saved, this, index, s);
    if (dlg.RunPointingAt (GetName(), m_anchor) > 0)
        return true;
    s->SetHeaderFooter (index, m_saved);
    SetUpdateAll (true);
    Update();
    SetUpdateAll (false);
    return false;
}

void CEditHeaderTask::UndoRedo()
{
    if (m_pScore != nullptr)
    {
        const int index = std::clamp (m_param, 0, 3);
        // The live record and m_saved change places, so the same call undoes and then redoes.
        THeaderItem live {};
        m_pScore->GetHeaderFooter (index, &live);
        m_pScore->SetHeaderFooter (index, m_saved);
        m_saved = live;
    }
    CCruise::UndoRedo();
}
