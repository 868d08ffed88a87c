#include "controls/MakeSnapshotTask.h"
#include <memory>
#include "score/CScore.h"
#include "tasks/CScoreTask.h"

CScoreTask* MakeSnapshotTask (const juce::String& name, int track, int bar)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return nullptr;
    // the edit before this one is done
    CScoreTask::TrimLastStep (*score);
    auto task = std::make_unique<CScoreTask>();
    task->Begin (score, name);
    task->SaveTrkBar (track, bar);
    task->SaveAll();
    task->SetUpdateAll (true);
    // an edit that could not be undone is not made: the caller stops on null
    if (! task->SavedOK())
        return nullptr;
    // the edit follows the push: the step is trimmed to what it changed when the next one comes
    task->TrimAtNextStep();
    CScoreTask* pushed = task.get();
    score->AddTask (task.release());
    return pushed;
}
