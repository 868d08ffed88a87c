/*
 * Asks for the capo settings, gives them to the selected guitar frames during the walk and then
 * stores them in the score. DoDialog fills the two values that DoItem and Execute use, so it has
 * to come first.
 */
#include "tasks/CCapoTask.h"
#include <utility>
#include "items/CGuitarFrame.h"
#include "score/CScore.h"
#include "score/ScoreTypes.h"
#include "tasks/CCapoDlg.h"

bool CCapoTask::DoDialog()
{
    CCapoDlg dlg (m_pScore->m_capoPos, m_pScore->m_capoTextPos);
    dlg.CreateControls();
    if (dlg.RunModal (TRANS ("Set Capo Position")) <= 0)
        return false;
    m_capoPos = dlg.m_capoPos;
    m_capoTextPos = dlg.m_capoTextPos;
    return true;
}

void CCapoTask::Execute()
{
    SetAutoDeselect (true);
    Cruise();
    // written after the walk's snapshots, so that a failed walk leaves them as they were
    m_otherCapoPos = m_pScore->m_capoPos;
    m_otherCapoTextPos = m_pScore->m_capoTextPos;
    m_pScore->m_capoPos = (uint8_t) m_capoPos;
    m_pScore->m_capoTextPos = (uint8_t) m_capoTextPos;
    // The score's own values were written, so the document counts as changed even if the walk met
    // no frame.
    SetChanged (true);
}

void CCapoTask::DoItem()
{
    if (m_pCurItem == nullptr || m_pCurItem->GetStatus() != GUITARFRAME_OBJ)
        return;
    auto* frame = static_cast<CGuitarFrame*> (m_pCurItem);
    frame->capo = (uint8_t) m_capoPos;
    // The low two bits hold the suffix choice and the others are kept: flags 13 with choice 2
    // become 14.
    frame->flags = (uint8_t) ((frame->flags & ~3) | (m_capoTextPos & 3));
    AddItemRect (frame, m_pTrkBar);
    SetChanged (true);
}

void CCapoTask::UndoRedo()
{
    if (m_pScore != nullptr && SavedOK())
    {
        // An exchange undoes itself, so the same code serves undo and redo.
        std::swap (m_pScore->m_capoPos, m_otherCapoPos);
        std::swap (m_pScore->m_capoTextPos, m_otherCapoTextPos);
    }
    CCruise::UndoRedo();
}
