#pragma once

class CBar;
class CLine;
class CRawNote;
class CStaff;
struct TDrawContext;
struct TMark;

// The x where a trill's line ends in the measure it ends in (bar).
int TrillLineEndX (CBar& bar, const TMark& trill, const CStaff* staff);

// The part of a note's trill lines that runs over a later system than the note's own: on
// `line`, from a staff space before its first measure to the line's end there, or to the
// system's end. dc: the note's own track bar.
void DrawTrillLinesOn (CRawNote& note, const TDrawContext& dc, CLine& line);

// The later systems of the note's page that its trill lines run over get their parts (the
// systems of later pages draw theirs, CBar::DrawCarriedItem). dc: the note's own system.
void DrawTrillLinesOfPage (CRawNote& note, const TDrawContext& dc);
