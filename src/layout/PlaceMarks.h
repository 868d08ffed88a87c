#pragma once

class CLine;
struct TLayoutContext;

// Steps of the system placement (PlaceSystem) for the marks set after the staff's own lines of
// items. Each needs the system justified; what it measures is relative to its staff, so the
// staves' places on the page need not be final. What they move is layout's own (the score's
// placed offsets), but for the lyric lines' distances, which the staves keep. Message thread.

// For each staff of the system: stacks its texts that meet at one place (words, expressions,
// dynamics, tempo marks), then lowers its lyric lines, keeping their distances, until the
// syllables stand half a staff space below the lowest notehead and below the dynamics,
// hairpins, expressions and texts under the staff (never raising a line); then its chord
// symbols and frames stand half a space clear of its notes, their stems, beams and ledger
// lines, of the texts and syllables placed over it, and of each other (a second name at one
// place stands over the first); one that meets a measure mark over the top staff (a rehearsal
// mark, a sign) stands over it, and an ending over it rises over it. A chord symbol's move is layout's own: added on
// top of its stored offset, never saved. Texts are measured with the context's artist (none:
// nothing moves).
void PlaceLyricsAndChordSymbols (const TLayoutContext& lc, CLine& line);
