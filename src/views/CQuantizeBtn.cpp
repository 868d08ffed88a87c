/*
 * Shows the quantize setting as a letter and a music-font note, reading gPrefs at each paint.
 */
#include "views/CQuantizeBtn.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"

int CQuantizeBtn::NoteGlyph (int quantizeIndex)
{
    // by duration index: double whole, whole, half, quarter ... 128th notes with the stem up
    static const int kGlyphs[] = { 0xE1D0, 0xE1D2, 0xE1D3, 0xE1D5, 0xE1D7, 0xE1D9, 0xE1DB, 0xE1DD, 0xE1DF };
    // Clamped, so a stray index shows the nearest end: -1 gives the double whole note, 12 the
    // 128th.
    return kGlyphs[juce::jlimit (0, 8, quantizeIndex)];
}

void CQuantizeBtn::DrawGlyph (juce::Graphics& g, bool, bool)
{
    g.setFont (juce::Font (13.0f));
    g.drawSingleLineText ("Q", 8, getHeight() / 2 + 5);
    TFontInfo info = ShownMusicFont();
    // The 32nd note (index 6) and shorter ones are drawn smaller.
    info.size = (int16_t) (gPrefs.m_quantizeIndex >= 6 ? 14 : 17);
    g.setFont (MakeFont (gFontNames, info));
    g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) NoteGlyph (gPrefs.m_quantizeIndex)), 20,
                          getHeight() - 6);
}
