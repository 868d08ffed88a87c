/*
 * Fills the font table a new score starts from, deriving it from the two start-up font globals at
 * the moment of the call, so those globals have to be set first and a later change to them leaves
 * an earlier result as it was.
 */
#include "app/TScoreDefaults.h"
#include "app/AppGlobals.h"

TScoreDefaults TScoreDefaults::Standard()
{
    TScoreDefaults d;
    auto text = [] (int size, int style = 0) { return TFontInfo { gDefaultTextFont.index, (int16_t) size, (uint8_t) style, 0 }; };
    const int textSize = gDefaultTextFont.size;
    d.fonts[kFontBarText] = text (10);
    d.fonts[kFontSystemText] = text (10);
    d.fonts[kFontRehearsalText] = text (10);
    d.fonts[kFontPageText] = text (10);
    d.fonts[kFontLyricText] = text (10);
    d.fonts[kFontBarNumber] = text (11);
    d.fonts[kFontTrackName] = gDefaultTextFont;
    d.fonts[kFontTrackAbbr] = gDefaultTextFont;
    // Integer arithmetic rounds down: a text size of 14 gives 42 / 4 = 10.
    d.fonts[kFontTablature] = text (textSize * 3 / 4, gDefaultTextFont.style);
    d.fonts[kFontEnding] = text (12);
    d.fonts[kFontTempo] = text (10);
    d.fonts[kFontMeter] = gDefaultMusicFont;
    d.fonts[kFontMultiRest] = text (textSize, 1);
    d.fonts[kFontMetronome] = gDefaultTextFont;
    d.fonts[kFontChord] = text (15);
    d.fonts[kFontGuitar] = gDefaultTextFont;
    d.fonts[kFontGuitarFret] = text (7);
    return d;
}
