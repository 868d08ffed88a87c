/*
 * Holds the one program-wide span index, which starts at 0.
 */
#include "score/ScoreGlobals.h"

int gSpanIndex = 0;
