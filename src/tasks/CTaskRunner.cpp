// The score's undo list as the edit tasks run on it: running a task, undo, redo and the
// undo texts.
#include "tasks/CTaskRunner.h"
#include <exception>
#include <memory>
#include <new>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "tasks/CCruise.h"

void CTaskRunner::DoTask (CScore& score, CCruise* task)
{
    try
    {
        if (! task->DoDialog())
        {
            delete task;
            return;
        }
        if (score.GetSelection() != nullptr)
            score.GetSelection()->ClearRects();
        std::unique_ptr<juce::XmlElement> before;
        if (task->m_bCompareDocument)
        {
            before = std::make_unique<juce::XmlElement> ("Score");
            score.WriteXml (*before);
        }
        // saves that fail now throw before the task changes anything
        task->SetRunning (true);
        task->Execute();
        task->SetRunning (false);
        if (before != nullptr && task->IsUndoable())
        {
            juce::XmlElement after ("Score");
            score.WriteXml (after);
            if (after.isEquivalentTo (before.get(), false))
                task->SetUndoable (false); // it came out as it was
        }
        task->Update();
        if (! task->IsUndoable() || ! task->SavedOK())
        {
            delete task;
            return;
        }
    }
    catch (...)
    {
        // put back what the task saved; the list stays as it was
        const std::exception_ptr error = std::current_exception();
        task->SetRunning (false);
        task->UndoRedo();
        delete task;
        if (score.GetCurrentTask() == task)
            score.SetCurrentTask (nullptr);
        try
        {
            std::rethrow_exception (error);
        }
        catch (TError code)
        {
            if (code != kErrCancelled)
                CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, juce::String(),
                                        code == kErrOutOfMemory ? TRANS ("Memory Error!") : TRANS ("Unknown Error!"));
        }
        catch (const std::bad_alloc&)
        {
            // a record buffer that could not grow
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, juce::String(), TRANS ("Memory Error!"));
        }
        catch (...)
        {
        }
        gDocManager.Repaint (false);
        return;
    }
    // the caller may go on with the edit (renumbering, formatting): the step keeps only its
    // changes once the next task saves
    score.AddTask (task);
}

void CTaskRunner::Undo (CScore& score)
{
    if (score.GetUndoPos() <= 0)
        return;
    CScoreTask::TrimLastStep (score);
    CScoreTask* t = score.StepUndoPos (-1);
    if (t != nullptr)
    {
        t->UndoRedo();
        t->Update();
    }
}

void CTaskRunner::Redo (CScore& score)
{
    if (score.GetUndoPos() >= score.GetUndoCount())
        return;
    CScoreTask::TrimLastStep (score);
    CScoreTask* t = score.StepUndoPos (1);
    if (t != nullptr)
    {
        t->UndoRedo();
        t->Update();
    }
}

juce::String CTaskRunner::GetUndoText (const CScore& score)
{
    juce::String s ("Undo");
    if (const CScoreTask* t = score.GetUndoEntry ((int) score.GetUndoPos() - 1))
        s << " " << t->GetName();
    return s;
}

juce::String CTaskRunner::GetRedoText (const CScore& score)
{
    juce::String s ("Redo");
    if (const CScoreTask* t = score.GetUndoEntry ((int) score.GetUndoPos()))
        s << " " << t->GetName();
    return s;
}
