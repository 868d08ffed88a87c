// The score's undo list as the edit tasks run on it: running a task, undo, redo and the
// undo texts. The score keeps the list; these need the tasks themselves.
#include <exception>
#include <memory>
#include <new>
#include "app/TError.h"
#include "commands/CDocManager.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "tasks/CCruise.h"

void CScore::DoTask (CCruise* task)
{
    try
    {
        if (! task->DoDialog())
        {
            delete task;
            return;
        }
        if (m_pSelect != nullptr)
            m_pSelect->ClearRects();
        std::unique_ptr<juce::XmlElement> before;
        if (task->m_bCompareDocument)
        {
            before = std::make_unique<juce::XmlElement> ("Score");
            WriteXml (*before);
        }
        // saves that fail now throw before the task changes anything
        task->SetRunning (true);
        task->Execute();
        task->SetRunning (false);
        if (before != nullptr && task->IsUndoable())
        {
            juce::XmlElement after ("Score");
            WriteXml (after);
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
        if (m_pCurTask == task)
            m_pCurTask = nullptr;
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
    AddTask (task);
}

void CScore::Undo()
{
    if (m_undoPos <= 0)
        return;
    CScoreTask::TrimLastStep (*this);
    --m_undoPos;
    m_bModified = m_undoPos != m_savedUndoPos;
    CScoreTask* t = m_undoList[(size_t) m_undoPos];
    if (t != nullptr)
    {
        t->UndoRedo();
        t->Update();
    }
}

void CScore::Redo()
{
    if (m_undoPos >= (int64_t) m_undoList.size())
        return;
    CScoreTask::TrimLastStep (*this);
    CScoreTask* t = m_undoList[(size_t) m_undoPos];
    ++m_undoPos;
    m_bModified = m_undoPos != m_savedUndoPos;
    if (t != nullptr)
    {
        t->UndoRedo();
        t->Update();
    }
}

juce::String CScore::GetUndoText() const
{
    juce::String s ("Undo");
    if (m_undoPos > 0 && m_undoPos - 1 < (int64_t) m_undoList.size() && m_undoList[(size_t) (m_undoPos - 1)] != nullptr)
        s << " " << m_undoList[(size_t) (m_undoPos - 1)]->GetName();
    return s;
}

juce::String CScore::GetRedoText() const
{
    juce::String s ("Redo");
    if (m_undoPos >= 0 && m_undoPos < (int64_t) m_undoList.size() && m_undoList[(size_t) m_undoPos] != nullptr)
        s << " " << m_undoList[(size_t) m_undoPos]->GetName();
    return s;
}
