#pragma once
#include <cstdint>
#include <vector>
#include "app/TFontInfo.h"

class CArtist;
class CScore;
struct TEngraverSettings;

// The program's modes a layout follows; the caller that starts the pass says which are on. The
// program hands in its user's choices; a layout without a user (a tool, a test) gets the
// program's defaults, so that both lay a file out alike.
struct TLayoutModes
{
    bool holdNoteValues = false; // clock passes keep notes' played durations
    bool keepStems = false;      // beams leave stem directions alone
    bool autoSpace = true;       // edits respace their measure; an import spaces its staves
    bool autoPlace = true;       // edits move automatically placed items clear of the notes
    bool autoWrap = true;        // a respaced system that runs over re-breaks the systems
    // notating played notes: tuplets found in their timing, a staccato on a note held up to
    // staccatoPct of its value, a tenuto on one held from tenutoPct
    bool findTuplets = true;
    bool markStaccato = false;
    bool markTenuto = false;
    int16_t staccatoPct = 50;
    int16_t tenutoPct = 90;
};

// What a layout pass measures with and the modes it follows. The pass that starts a layout
// (a recalculation, a respace, a page layout) is handed one by its caller and hands it down; a
// layout function reads its inputs from here and from the records it is handed; nothing else
// tells it where it works.
struct TLayoutContext : TLayoutModes
{
    CScore* score = nullptr;
    CArtist* artist = nullptr;                   // measures text and glyphs
    const TEngraverSettings* engraver = nullptr; // the laid-out score's own settings
    TFontInfo musicFont { -1, 0, 0, 0 };         // the laid-out score's music font
    // Breaks the pass itself made, non-zero after measure i: the filling of systems keeps them
    // as it keeps a break the score asks for, the even sharing of measures crosses them. They
    // are the layout's own and never become the measures' break codes.
    const std::vector<uint8_t>* heldBreaks = nullptr;
    bool placing = true; // false: a trial of the systems' geometry, nothing placed

    TLayoutModes Modes() const { return *this; }
};

// The context a layout of score starts from: the score, its own engraver settings and music font,
// the artist the caller measures with (the printer's while printing) and the caller's modes.
TLayoutContext LayoutContextOf (CScore* score, CArtist* artist, TLayoutModes modes);
// The same for a system not in a score yet, measured in the settings given.
TLayoutContext LayoutContextOf (const TEngraverSettings& settings, CArtist* artist, TLayoutModes modes);
// lc's artist and modes, for another score (a part made from it, a score a pass reads).
TLayoutContext LayoutContextOf (CScore* score, const TLayoutContext& lc);

