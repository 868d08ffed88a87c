/*
 * Starts the drag of a header or footer record, refusing a null score or an index outside 0 to 3.
 */
#include "tasks/CDragHeaderTask.h"
#include "score/TPartInfo.h"

bool CDragHeaderTask::BeginItem (CScore* score, int index)
{
    return score != nullptr && index >= 0 && index < 4 && BeginRecord (score, "Drag Header Item", index, 6, PARTALTER_HEADER);
}
