#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/Flags.h"
#include "app/TFontInfo.h"

// The application state: plain globals shared by the whole program, given their start
// values by the application's initialise step.

extern int16_t gProgramVersion;  // written into scores as "version"
extern int16_t gMinFileVersion;  // minimum version written into new scores
extern int16_t gReleaseNumber;
extern int32_t gGraphicSetting;
extern int32_t gScreenWidth;
extern uint8_t gWideLayout;

extern TFontInfo gLabelFont;
extern TFontInfo gDefaultTextFont;
extern TFontInfo gDefaultMusicFont;
extern TFontInfo gBravuraFont;
extern TFontInfo gImportTextFont;
// the program's chord-symbol and fret fonts, for scores that store theirs without a size
extern TFontInfo gDefaultChordFont;
extern TFontInfo gDefaultChordFretFont;
extern TFontInfo gGrooveMusicFont;
extern TFontInfo gGrooveTextFont;
extern TFontInfo gToolFont;
extern uint8_t gBravuraFontSet;  // the active score uses font set 2
extern uint8_t gGrooveFontSet;   // the active score uses font set 1

extern int32_t gPlaySpeed;       // percent
constexpr int kScratchBufferSize = 64000;
extern uint8_t* gScratchBuffer;  // scratch space of item sorting and the old-file readers
extern uint8_t gShowGuitarFrames;
extern int32_t gUILanguage;
extern juce::String gAppName;
extern juce::String gMakerName;
extern int32_t gBendSubType;
extern int32_t gLastMarkValue;
extern int32_t gGraceNoteKind;
extern juce::String gScoreExt;
extern juce::String gScoreExtX;
extern juce::String gVersionText;
extern uint8_t gOpenFileRequested;

