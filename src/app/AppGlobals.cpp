/*
 * Gives the program's shared globals their storage and the values they hold until other code sets
 * them. The juce::String objects are constructed at run time, in the order written here, so a
 * static initialiser in another source file must not count on them being ready.
 */
#include "app/AppGlobals.h"
#include "app/HairpinWords.h"
#include "app/ToolOptions.h"

// One byte per flag, all zero at the start.
uint8_t gFlags[kNumFlags] = {};
int16_t gProgramVersion = 0x552;
int16_t gMinFileVersion = 0x500;
int16_t gReleaseNumber = 5;
int32_t gGraphicSetting = 16;
int32_t gScreenWidth = 0;
uint8_t gWideLayout = 1;

TFontInfo gLabelFont { -1, 7, 0, 0 };
TFontInfo gDefaultTextFont { -1, 10, 0, 0 };
TFontInfo gDefaultMusicFont { -1, 18, 0, 0 };
TFontInfo gBravuraFont { -1, 17, 0, 0 };
TFontInfo gImportTextFont { -1, 10, 0, 0 };
TFontInfo gDefaultChordFont { -1, 10, 0, 0 };
TFontInfo gDefaultChordFretFont { -1, 7, 0, 0 };
TFontInfo gGrooveMusicFont { -1, 16, 0, 0 };
TFontInfo gGrooveTextFont { -1, 10, 0, 0 };
TFontInfo gToolFont { -1, 18, 0, 0 };
uint8_t gBravuraFontSet = 0;
uint8_t gGrooveFontSet = 0;

int32_t gPlaySpeed = 100;
// No memory is reserved here: the pointer needs a block behind it before anything uses the scratch
// space.
uint8_t* gScratchBuffer = nullptr;
uint8_t gShowGuitarFrames = 1;
int32_t gUILanguage = 0;
juce::String gAppName;
juce::String gMakerName { "Tellwick" };
int32_t gBendSubType = 0;
int32_t gLastMarkValue = 6;
int32_t gGraceNoteKind = 1;
int32_t gPenArrows = 0;
int32_t gPenOpaque = 0;
int32_t gPenStyle = 0;
int32_t gPenWidth = 16;
int32_t gGuitarWave = 0;
int32_t gJazzWave = 6;
int32_t gGraceCount = 1;
juce::String gScoreExt { ".kst" };
juce::String gScoreExtX { ".kstx" };
juce::String gVersionText;
uint8_t gOpenFileRequested = 0;
// set again by the main view; an old file read without one takes the same words
juce::String gCrescendoWord { "cresc." };
juce::String gDecrescendoWord { "decresc." };
TFontInfo gHairpinFont { -1, 14, 3, 0 };

