/*
 * Saves the paste's target range into this task, deletes the selection and then pastes, so that
 * one undo takes back both.
 */
#include "tasks/CMoveTask.h"
#include "app/CommandIds.h"
#include "score/CScore.h"
#include "tasks/CPasteTask.h"

void CMoveTask::Execute()
{
    // Kept by value so that the paste starts from the same cursor whatever the delete does to it.
    const TScoreCursor drop = *m_pScore->ValidateCurrent();
    SetAutoDeselect (m_param != -1);
    CPasteTask paste;
    paste.BeginCruise (m_pScore, "Paste", kCmdPaste, 0);
    paste.SaveInto (this);
    m_pScore->SetCurrentTask (this);
    if (paste.PrepareBlock (false))
    {
        TSelPos start, end;
        paste.GetTargetRange (start, end);
        SaveRange (start.track, start.bar, end.track, end.bar);
    }
    CDeleteTask::Execute();
    m_pScore->SetCursor (drop);
    // only this task goes on the undo list: the paste saved into it
    paste.Execute();
    SetUpdateAll (true);
}
