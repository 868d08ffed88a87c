/*
 * Opens the undo record for an instrument list drag, given a score.
 */
#include "tasks/CDragInstrumentNameTask.h"
#include "score/TPartInfo.h"

bool CDragInstrumentNameTask::BeginItem (CScore* score)
{
    return score != nullptr && BeginRecord (score, "Drag Header Item", 0, 7, PARTALTER_INSTNAME);
}
