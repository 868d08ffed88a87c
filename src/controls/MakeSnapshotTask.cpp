#include "controls/MakeSnapshotTask.h"
#include "commands/CurrentRecords.h"
#include <memory>
#include "score/CScore.h"
#include "tasks/CScoreTask.h"

CScoreTask* MakeSnapshotTask (const juce::String& name, int track, int bar)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return nullptr;
    auto task = std::make_unique<CScoreTask>();
    task->Begin (score, name);
    task->SaveTrkBar (track, bar);
    task->SaveAll();
    task->SetUpdateAll (true);
    // an edit that could not be undone is not made: the caller stops on null
    if (! task->SavedOK())
        return nullptr;
    // the edit follows the push
    CScoreTask* pushed = task.get();
    score->AddTask (task.release());
    return pushed;
}
