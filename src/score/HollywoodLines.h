#pragma once
#include "app/Helpers.h"

class CBar;
class CLine;
struct THitInfo;
struct TDrawContext;

// The Hollywood line of a measure: the bar that joins its large time signatures (shown on the
// tracks that draw meters) through the staves between them that show none.

// Draws the measure's line in its system (view pixels).
void DrawHollywoodLine (const TDrawContext& dc, CLine& line, CBar& bar);
// The line part under a view point: the staff below the part hit, with info's part (1 the
// line, 2 the gap above a signature, 3 the gap below; 2 and 3 only for the alternate meter
// font) and bar set; -1 when none.
int HitTestHollywoodLine (CLine& line, TPoint pt, THitInfo& info);
