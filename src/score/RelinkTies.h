#pragma once

class CScore;
class CTrkBar;

// Sets the tie bits of the heads the track bar's ties join: tieOut on the head of the tie's
// pitch at its start, tieIn at its end. A tie stored before the bar's start arrives from the
// previous bar and also takes its end slot from the note at clock 0 it ties into. Clears no bit.
void RelinkTies (CTrkBar& trkBar);

// Makes every head's tie bits those the score's tie records give: bits no tie backs are
// cleared (a tieIn alone silences its note with nothing drawn), missing ones set.
void RelinkTies (CScore& score);
