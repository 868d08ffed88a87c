#pragma once

class CArtist;
class CScore;
struct TEngraverSettings;

// What a layout pass measures with and the modes it follows. The pass that starts a layout
// (a recalculation, a respace, a page layout) fills one and hands it down; a layout function
// reads its inputs from here and from the records it is handed, never from the current-record
// globals.
struct TLayoutContext
{
    CScore* score = nullptr;
    CArtist* artist = nullptr;                   // measures text and glyphs
    const TEngraverSettings* engraver = nullptr; // the laid-out score's own settings
    bool holdNoteValues = false;                 // clock passes keep notes' played durations
    bool keepStems = false;                      // beams leave stem directions alone
};

// The context a layout of score (null: a system not in a score yet) starts from: the score, its
// own engraver settings and the artist of the moment (the printer's while printing) to measure
// text with; the modes are left off for the pass that runs under one to set.
TLayoutContext LayoutContextOf (CScore* score);
