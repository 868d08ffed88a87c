#pragma once

class CLine;
class CScore;
class CSkyline;
struct TLayoutContext;

// Adds to `above`, the outline over the system's first shown staff, the brackets, hooks and
// numbers of the endings that reach the system (started in it or run on into it), as they print
// there over its notes and chord symbols: the tempo marks and rehearsal marks placed after it
// stand over them. Message thread.
void OutlineEndings (CScore& score, const CLine& line, CSkyline& above, const TLayoutContext& lc);
