#include "tasks/CApplyTrackSetTask.h"
#include "score/CScore.h"

bool CApplyTrackSetTask::DoDialog() { return CanEditStructure() && m_pScore->GetMainScore() == nullptr; }
