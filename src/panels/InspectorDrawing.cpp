/*
 * Builds the shown music font at a requested size and draws single characters of it, rounding
 * positions to whole pixels.
 */
#include "panels/InspectorDrawing.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/TFontInfo.h"

juce::Font InspectorMusicFont (float size)
{
    TFontInfo info = ShownMusicFont();
    info.size = (int16_t) juce::roundToInt (size);
    info.style = 0;
    // info.size holds only whole numbers, so withHeight restores the exact height: 13.4 is stored
    // as 13 and comes back as 13.4.
    return MakeFont (gFontNames, info).withHeight (size);
}

void DrawMusicChar (juce::Graphics& g, int code, float x, float y)
{
    g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) code), juce::roundToInt (x), juce::roundToInt (y));
}
