#pragma once

class CLyric;
struct TLayoutContext;

// Width of a syllable's text in hundredths of a staff space of spaceUnits page units (the
// system's, which its justification scales the spacing by), measured with the context's
// artist apart from the view's zoom; 0 without an artist. Message thread.
int LyricSpacingWidth (const TLayoutContext& lc, int spaceUnits, const CLyric& l);

