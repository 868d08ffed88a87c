/*
 * Makes a layout change undoable by exchanging the saved layout record with the live one, each
 * exchange preparing the opposite step. BeginLayoutChange has to run before the layout is altered,
 * because it records the state to return to.
 */
#include "panels/layout/CLayoutTask.h"
#include "commands/CurrentRecords.h"
#include <memory>
#include "panels/layout/CPartsPanel.h"
#include "score/CScore.h"

void CLayoutTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (m_pScore != nullptr)
    {
        const TLayoutSettings live = GetLayoutSettings (*m_pScore);
        SetLayoutSettings (*m_pScore, m_savedLayout);
        m_savedLayout = live;
    }
    if (gPartsPanel != nullptr)
        gPartsPanel->RefreshLayoutPage();
}

CLayoutTask* BeginLayoutChange (const juce::String& name)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return nullptr;
    auto task = std::make_unique<CLayoutTask>();
    task->Begin (main, name);
    task->SaveAll();
    task->SetUpdateAll (true);
    // The unique_ptr still owns the task here, so a failed save frees it.
    if (! task->SavedOK())
        return nullptr;
    task->m_savedLayout = GetLayoutSettings (*main);
    // the change follows the push
    CLayoutTask* pushed = task.get();
    // Ownership passes to the score; the caller gets a plain pointer it must not delete.
    main->AddTask (task.release());
    return pushed;
}
