#pragma once
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"

// The font table and fonts the document fixtures are written and read with: a document names
// its fonts by index into this table, so the tests and the fixture makers must agree on it.
inline void SetDocumentFonts()
{
    gFontNames = juce::StringArray ({ "Arial", "Bravura", "FerunelU", "Ferunel GrooveU", "Times New Roman" });
    gDefaultTextFont = TFontInfo { 4, 10, 0, 0 };
    gDefaultMusicFont = TFontInfo { 2, 18, 0, 0 };
    gBravuraFont = TFontInfo { 1, 17, 0, 0 };
}
