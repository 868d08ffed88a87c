#pragma once

class CLine;
class CLyric;

// Width of a syllable's text in hundredths of a staff space of the current staff (gStaff), for
// the measure's spacing; 0 without a staff. Message thread.
int LyricSpacingWidth (const CLyric& l);

// Stacks the texts of each staff that meet at one place (words, expressions, dynamics, tempo
// marks), then lowers the lyric lines of each staff that has lyrics in the system, keeping their distances,
// until the syllables stand half a staff space below the lowest notehead and below the
// dynamics, hairpins, expressions and texts under the staff. Never raises a line. Needs the
// staves laid out; the current-record globals are restored. Message thread.
void PlaceLyricLines (CLine& line);
