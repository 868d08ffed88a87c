#pragma once

// Track bar items placed by slot between the notes (texts, expressions, dynamics, symbols,
// hairpins, pedals, chord frames): their clocks follow from where they stand, not the reverse.
bool IsPlacedBySlot (int status);
