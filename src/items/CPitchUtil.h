#pragma once

// Pitch and clef arithmetic shared by notes, clefs and keys.
class CPitchUtil
{
public:
    // Music-font code point of clef kind 0-13; 0 for any other kind.
    int GetClefGlyph (int clef) const;
    // Staff position at which the clef sign stands; 0 for any other kind.
    int GetClefSPos (int clef) const;
};

extern CPitchUtil gPitchUtil;
