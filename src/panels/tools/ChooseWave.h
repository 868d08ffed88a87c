#pragma once

// The wave-line menu of the guitar vibrato and the jazz wave: seven kinds, each shown as its
// glyph three times, the current one ticked. True with the choice stored in *kind.
bool ChooseWave (int* kind);
