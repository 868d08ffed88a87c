#include <cstring>
#include "commands/CDocManager.h"
#include "tasks/CDeletePartTask.h"
#include "tasks/CDragAccTask.h"
#include "tasks/CDragBeamTask.h"
#include "tasks/CDragBeatChartTask.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragLoopTask.h"
#include "tasks/CDragMarkTask.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragPedalTask.h"
#include "tasks/CDragStemTask.h"
#include "tasks/CDragTask.h"

namespace
{
template <class T> CDragTask* MakeDrag() { return new T(); }
template <class T> CScoreTask* MakeEdit() { return new T(); }

struct TDragMaker { const char* name; CDragTask* (*make)(); };
struct TEditMaker { const char* name; CScoreTask* (*make)(); };

const TDragMaker kDragMakers[] = {
    { "CDragTask", &MakeDrag<CDragTask> },
    { "CDragAccTask", &MakeDrag<CDragAccTask> },
    { "CDragBeamTask", &MakeDrag<CDragBeamTask> },
    { "CDragBeatChartTask", &MakeDrag<CDragBeatChartTask> },
    { "CDragEndingTask", &MakeDrag<CDragEndingTask> },
    { "CDragLoopTask", &MakeDrag<CDragLoopTask> },
    { "CDragMarkTask", &MakeDrag<CDragMarkTask> },
    { "CDragNoteTask", &MakeDrag<CDragNoteTask> },
    { "CDragPedalTask", &MakeDrag<CDragPedalTask> },
    { "CDragStemTask", &MakeDrag<CDragStemTask> },
};

const TEditMaker kEditMakers[] = {
    { "CScoreTask", &MakeEdit<CScoreTask> },
    { "CDeletePartTask", &MakeEdit<CDeletePartTask> },
};
} // namespace

CDragTask* CDocManager::NewDragTask (const char* className)
{
    for (const TDragMaker& m : kDragMakers)
        if (className != nullptr && std::strcmp (m.name, className) == 0)
            return m.make();
    return nullptr;
}

CScoreTask* CDocManager::NewTask (const char* className)
{
    for (const TEditMaker& m : kEditMakers)
        if (className != nullptr && std::strcmp (m.name, className) == 0)
            return m.make();
    return nullptr;
}
