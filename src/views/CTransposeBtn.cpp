/*
 * Draws three one-pixel staff lines and two music-font sharps over them, in one of two sizes
 * picked by the button's width.
 */
#include "views/CTransposeBtn.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"

void CTransposeBtn::DrawGlyph (juce::Graphics& g, bool, bool)
{
    const bool small = getWidth() <= 39;
    const int s = small ? 6 : 7, y2 = small ? 20 : 23;
    // The lines go up from y 24: 24, 18, 12 when small, else 24, 17, 10.
    for (int i = 0; i < 3; ++i)
        g.fillRect (4, 24 - i * s, getWidth() - 8, 1);
    TFontInfo info = ShownMusicFont();
    info.size = (int16_t) (small ? 18 : 20);
    g.setFont (MakeFont (gFontNames, info));
    const juce::String sharp = juce::String::charToString ((juce::juce_wchar) 0xE262);
    g.drawSingleLineText (sharp, 24, 12);
    g.drawSingleLineText (sharp, 21 - s, y2);
}
