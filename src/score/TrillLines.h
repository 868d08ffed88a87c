#pragma once

class CLine;
class CRawNote;
class CScore;
class CStaff;
class CTrkBar;
struct TMark;

// The notes a trill's line runs over: the later notes of the trill note's staff and voice that
// start before the line's end (TMark::LineHolds). Grace notes are ornaments of their own and
// stay out. Message thread.

// The sounding trill mark of a note (deleted marks left out), or none.
const TMark* TrillMarkOf (const CRawNote& note);

// The last note that the line of `trill` on `note` runs over; the note itself when the line
// holds no later one.
CRawNote* LastNoteUnderTrillLine (CScore& score, CTrkBar& tb, CRawNote& note, const TMark& trill);

// The outermost position on its side (CRawHead::GetOuterPos, staff units) of the notes of the
// note's staff, any voice, graces too, that the line of `trill` on `note` of `tb` passes over
// on system `line`, the note itself included: what the line stands clear of there. `staff` is
// the track's staff on that system. `outer` is left as it is when the line passes over none.
void TrillLineOuterPos (CTrkBar& tb, CRawNote& note, const TMark& trill, const CLine& line, const CStaff* staff, int trackType,
                        bool above, int& outer);

// The accidental mark over a note (-1 flat, 1 sharp, 0 natural), or kNoAccidentalMark.
constexpr int kNoAccidentalMark = 99;
int AccidentalMarkOver (const CRawNote& note);
