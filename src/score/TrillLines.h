#pragma once

class CRawNote;
class CScore;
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

// The accidental mark over a note (-1 flat, 1 sharp, 0 natural), or kNoAccidentalMark.
constexpr int kNoAccidentalMark = 99;
int AccidentalMarkOver (const CRawNote& note);
