#pragma once

class CLine;
class CScore;
struct TLayoutContext;

// The automatic placement every layout of a system ends with (its justification and respacing,
// an import, an opened file). It forgets what it placed in the system before; with the context's
// automatic placement on, it outlines each staff's notes, ledger lines, rests, beams and tuplets
// (CSkyline) and moves, in this order, the items it places clear of that outline, each adding
// itself to it: the dynamics, with the words set beside one, the pedal lines under a staff, then
// over the first shown staff the navigation marks, then the words, then there (over the endings,
// which rise over those, PlaceEndings.h) the tempo marks and the rehearsal marks (PlaceTexts.h);
// then, on or off, the stacked texts, the lyric
// lines and the chord symbols (PlaceMarks.h). A trial of the systems' geometry (the context's
// `placing` off) places nothing.
// What it moves is layout's own (CScore::m_placed), added to the items' own offsets where they
// are measured and drawn. Needs the context's artist to measure with (none: nothing is placed).
// Message thread.
void PlaceSystem (CLine& line, const TLayoutContext& lc);
// PlaceSystem for every system of the score (not in scroll mode).
void PlaceSystems (CScore& score, const TLayoutContext& lc);
