#pragma once
#include <cstdint>

// The tool panel's note-entry state: what the next inserted note looks like. Message thread.
extern int32_t gEntryDots;          // 0-3
extern int32_t gEntryTupletTop;     // 0 = no tuplet
extern int32_t gEntryTupletBot;
// An accidental waiting for the next note (1-5; 0 none) and its courtesy flag.
extern int32_t gEntryAccidental;
extern bool gEntryAccidentalFlag;

// Clears the waiting accidental.
void ClearEntryAccidental();
