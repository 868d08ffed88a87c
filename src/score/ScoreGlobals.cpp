#include "score/ScoreGlobals.h"
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"

int gSpanIndex = 0;
