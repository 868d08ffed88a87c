#include "tasks/CRemapSoundsTask.h"
#include "commands/CDocManager.h"

void CRemapSoundsTask::UndoRedo()
{
    CTrackEditTask::UndoRedo();
    gDocManager.RebuildTrackRouting();
    gDocManager.SetCurrentPosition (true, -1, -1, -1);
}
