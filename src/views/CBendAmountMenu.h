#pragma once
#include "app/Helpers.h"
#include "score/ScoreTypes.h"

class CBend;

// Pop-up of the 13 amount texts of a bend at a screen point, the current one ticked, through
// the modal seam; the chosen index (0-12) or -1. Kinds that select no amount (1..n a mid point,
// 100 the bend's own) give -1 without a menu. Message thread.
int ChooseBendAmount (const CBend& bend, TPoint screen, int kind);
