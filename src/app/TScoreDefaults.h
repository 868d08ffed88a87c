#pragma once
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"

// Text-font kinds of new scores, in the order of gFontKindKeys.
enum EFontKind : int
{
    kFontBarText, kFontSystemText, kFontRehearsalText, kFontPageText, kFontLyricText,
    kFontBarNumber, kFontTrackName, kFontTrackAbbr, kFontTablature, kFontEnding, kFontTempo,
    kFontMeter, kFontMultiRest, kFontMetronome, kFontChord, kFontGuitar, kFontGuitarFret,
    kNumFontKinds
};

// What a new score and the items made for it start from: the text fonts, the engraver settings
// a change of music font takes its line widths from, and whether guitar frames show. The program
// hands in the user's; a score made without a user (a tool, a test) takes a first start's, so
// both make the same score of a file.
struct TScoreDefaults
{
    TFontInfo fonts[kNumFontKinds] = {};
    TEngraverSettings engraver = DefaultEngraver();
    bool showGuitarFrames = false;

    // A first start's values, made from the start-up fonts of the moment (gDefaultTextFont,
    // gDefaultMusicFont).
    static TScoreDefaults Standard();
};
