#pragma once

class CLine;
class CLyric;
class CStaff;
struct TLayoutContext;

// Width of a syllable's text in hundredths of a staff space of spaceUnits page units (the
// system's, which its justification scales the spacing by), measured with the context's
// artist apart from the view's zoom; 0 without an artist. Message thread.
int LyricSpacingWidth (const TLayoutContext& lc, int spaceUnits, const CLyric& l);

// Stacks the texts of each staff that meet at one place (words, expressions, dynamics, tempo
// marks), then lowers the lyric lines of each staff that has lyrics in the system, keeping their distances,
// until the syllables stand half a staff space below the lowest notehead and below the
// dynamics, hairpins, expressions and texts under the staff. Never raises a line. Texts are
// measured with the context's artist (none: nothing moves). Needs the staves laid out. Message
// thread.
void PlaceLyricLines (const TLayoutContext& lc, CLine& line);
