#pragma once

class CLine;
class CLyric;
class CStaff;
struct TLayoutContext;

// Width of a syllable's text in hundredths of a staff space of staff, for the measure's
// spacing, measured with the context's artist; a measure not yet in a system (null staff)
// takes the context score's staff space, and 0 without either. Message thread.
int LyricSpacingWidth (const TLayoutContext& lc, const CStaff* staff, const CLyric& l);

// Stacks the texts of each staff that meet at one place (words, expressions, dynamics, tempo
// marks), then lowers the lyric lines of each staff that has lyrics in the system, keeping their distances,
// until the syllables stand half a staff space below the lowest notehead and below the
// dynamics, hairpins, expressions and texts under the staff. Never raises a line. Texts are
// measured with the context's artist (none: nothing moves). Needs the staves laid out. Message
// thread.
void PlaceLyricLines (const TLayoutContext& lc, CLine& line);
