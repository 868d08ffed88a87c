#pragma once

// The "Explode Track" settings, kept while the program runs: each run of the dialog starts
// from the last values.
struct TExplodeOptions
{
    int numStaves = 2;       // target staves, 2-8
    int extraNotes = 1;      // heads beyond the staff count: 0 top staff, 1 bottom staff, 2 discarded
    int placement = 1;       // 0 new staves above, 1 new staves below, 2 existing staves
    int clefs[8] = { -1, -1, -1, -1, -1, -1, -1, -1 }; // clef per target staff, top down; -1 none
    bool oneNotePerStaff = false;
    int direction = 0;       // 0 top to bottom, 1 bottom to top
    int existingTarget = -1; // first existing target track
};

extern TExplodeOptions gExplodeOptions;
