#pragma once

class CLine;
struct TLayoutContext;

// Steps of the system placement (PlaceSystem) for the marks set after the staff's own lines of
// items. Each needs the system justified; what it measures is relative to its staff, so the
// staves' places on the page need not be final. What they move is layout's own (the score's
// placed offsets), but for the lyric lines' distances, which the staves keep. Message thread.

// Stacks the texts of each staff that meet at one place (words, expressions, dynamics, tempo
// marks), then lowers the lyric lines of each staff that has lyrics in the system, keeping
// their distances, until the syllables stand half a staff space below the lowest notehead and
// below the dynamics, hairpins, expressions and texts under the staff. Never raises a line.
// Texts are measured with the context's artist (none: nothing moves).
void PlaceLyricLines (const TLayoutContext& lc, CLine& line);

// Chord symbols and frames over a staff stand half a space clear of its notes, their stems,
// beams and ledger lines, of the texts and syllables placed over it before them, and of each
// other (a second name at one place stands over the first); one that meets a measure mark over
// the top staff (an ending, a rehearsal mark, a sign) stands over it. The move is layout's own:
// added on top of the symbol's stored offset, never saved.
void PlaceChordSymbols (const TLayoutContext& lc, CLine& line);
