#pragma once
#include <cstdint>
#include <juce_graphics/juce_graphics.h>
#include <memory>
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "app/TScoreDefaults.h"

namespace juce { class RecentlyOpenedFilesList; }

// The interface colours, computed from the chosen theme by ApplyTheme. Index 0 (dialog
// frames) carries the dialog opacity as its alpha; 3 is the highlight colour, 48 the combo
// boxes' text, 65 and 66 the bar slider's track and thumb. 31, 37, 49, 55 and 56 are unused.
struct TTheme
{
    static constexpr int kNumColours = 93;
    juce::Colour colours[kNumColours]; // transparent black until a theme is applied

    juce::Colour& operator[] (int n) { return colours[n]; }
    const juce::Colour& operator[] (int n) const { return colours[n]; }
};

constexpr int kNumDynamics = 16;
constexpr int kNumRecordFilters = 14;
constexpr int kMaxRecentFiles = 10;

// The user's preferences: one global record read directly by the whole program, edited by the
// preferences dialog and stored in "Preferences.settings". Flags are 0 or 1. Message thread
// only, except the thru-routing values, which the MIDI hub reads as plain values.
struct TPreferences
{
    int32_t m_version = 0x504;    // preferences layout version
    int32_t m_minVersion = 0x500; // not read
    int32_t m_language = 0;       // interface language, 0-9
    uint8_t m_bIsFullScreen = 0;
    uint8_t m_bPlayInFullScreen = 0;
    juce::Rectangle<int> m_mainWindowBounds; // x, y, width, height in screen pixels
    float m_dialogOpacity = 0.0f;           // alpha of theme colour 0
    uint8_t m_bPluginsOnTop = 0;
    uint8_t m_bShowBorder = 0;
    uint8_t m_bAutoBeam = 0;
    uint8_t m_bAutoSpace = 0;
    uint8_t m_bAutoTranscribe = 0;
    uint8_t m_bAutoSaveLibraries = 0;
    uint8_t m_bAutoWrap = 0;
    uint8_t m_bSkipTiedNotes = 0;
    uint8_t m_bDoubleBar = 0;
    int32_t m_noteNameType = 0; // 0 standard, 1 B=H, 2 solfege
    uint8_t m_bDragChromatic = 0;
    uint8_t m_bShowTempoValue = 0;
    uint8_t m_bShowTempoText = 0;
    uint8_t m_bRawHeads = 0;
    uint8_t m_bLinearHasData = 0;
    uint8_t m_bManualSlurs = 0;
    uint8_t m_bShowGuitarFrames = 0;
    uint8_t m_bShowTitleHolders = 0;
    uint8_t m_bShowDataExpressions = 0;
    uint8_t m_bShowBreaks = 0;
    int32_t m_middleC = 0; // octave name of middle C: 0 C3, 1 C4, 2 C5
    uint8_t m_bDragNote = 0;
    int32_t m_volumeCtrl = 0; // controller number
    uint8_t m_bDragChord = 0;
    uint8_t m_bResetModWheel = 0;
    uint8_t m_bChordPanelFrames = 0;
    int32_t m_resetModWheelValue = 0;
    uint8_t m_bStepEnterTypedPitch = 0;
    uint8_t m_bShowTimeCode = 0;
    uint8_t m_bShowTempo = 0;
    uint8_t m_bAutoCorrect = 0;
    uint8_t m_bLeftEdgeBarline = 0;
    int32_t m_extractPercentage = 0;
    uint8_t m_bAutoRests = 0;
    int32_t m_grid = 0;
    uint8_t m_bShowTrackVoiceNames = 0;
    uint8_t m_bShowSecondaryNames = 0;
    uint8_t m_bShowUndoBtns = 0;
    uint8_t m_bFitImportedScores = 0;
    uint8_t m_runtimeFlags[2] = {}; // read by note insertion and the graphic view; not stored
    uint8_t m_bAutoCollisions = 0;
    uint8_t m_bLargeTools = 0;
    int32_t m_themeIndex = 0; // 0-5; other stored values keep only the shared colours
    uint8_t m_bSplitEnabled = 0;
    uint8_t m_bOneVoice = 0;
    int32_t m_filterType = 0; // record filter: 0 all, 1 only, 2 all except
    int32_t m_splitPitch = 0; // MIDI pitch
    uint8_t m_bRecTuplets = 0;
    uint8_t m_bRecStaccato = 0;
    uint8_t m_bRecTenuto = 0;
    int32_t m_recStaccatoValue = 0; // percent
    int32_t m_recTenutoValue = 0;   // percent
    uint8_t m_recordFilter[kNumRecordFilters] = {};
    int32_t m_renderType = 0;
    uint8_t m_bExportMono = 0; // audio export writes one channel; set by the export dialog, not stored
    uint8_t m_bClickEnabled = 0;
    uint8_t m_bClickInRecord = 0;
    uint8_t m_bClickInPlay = 0;
    uint8_t m_bClickInCountoff = 0;
    int16_t m_countBars = 0;
    int32_t m_accentClick[5] = {}; // pitch, velocity, duration (ms), device, channel
    int32_t m_normalClick[5] = {};
    uint8_t m_bThruOn = 0;
    int32_t m_thruRouting[6] = {}; // MIDI-thru target of the current track; not stored
    int32_t m_curOutputChannel = 0; // channel last chosen by a playback switch; not stored
    int32_t m_quantizeIndex = 0;
    uint8_t m_bUseDefaultDevice = 0;
    int32_t m_defaultDevice = 0;
    int32_t m_defaultDeviceChannel = 0;
    int32_t m_syncDeviceIndex = 0; // MIDI output of m_syncDevice, found at start-up; -1 none
    uint8_t m_bSendSync = 0;
    uint8_t m_bLocalOff = 0;
    uint8_t m_bLocalOn = 0;
    uint8_t m_bAutoSaveScores = 0;
    int32_t m_autoSaveMinutes = 0;
    uint8_t m_bLyricsToEOS = 0;
    int32_t m_dynamicVelocities[kNumDynamics] = {}; // in the order of gDynamicKeys
    juce::String m_chordLibraryPath;
    juce::String m_expressionLibraryPath;
    juce::String m_lastDevice;
    juce::String m_lastLibrary;
    juce::String m_musicFolder;
    juce::String m_audioExportFolder;
    juce::String m_imageInputFolder;
    juce::String m_importInputFolder;
    juce::String m_autoSaveFolder;
    juce::String m_syncDevice; // name of the MIDI output that receives sync
    TEngraverSettings m_engraver;
    TFontInfo m_fonts[kNumFontKinds] = {}; // text fonts of new scores
    uint8_t m_chordKindBytes[4] = {};
    TTheme m_theme;
    uint8_t m_hiliteColorIndex = 0; // gPalette index of highlighted items
    uint8_t m_selectColorIndex = 0; // gPalette index of selected items
    uint8_t m_voiceColors[8] = {};  // gPalette index of each voice's colour
    uint8_t m_bAdvanceCursor = 0;
    uint8_t m_bAdvanceAfterPaste = 0;
    uint8_t m_bNoRehearsalBox = 0;
    uint8_t m_bShowAllPopupNames = 0;
    uint8_t m_newScoreFlag = 0; // read by the New Score command; not stored
    uint8_t m_bNewDialog = 0;
    uint8_t m_bPalettesWithScore = 0;
    uint8_t m_bLeaveHilighted = 0;

    // Every field to its default; also caps gRecentFiles at 10, drops the stored tool-panel
    // layout. Needs the start-up fonts (gDefaultTextFont,
    // gDefaultMusicFont) to be set. Creates the documents folders it names when missing.
    static void SetDefaults (TPreferences& prefs);

};

extern TPreferences gPrefs;
extern const char* const gDynamicKeys[kNumDynamics];
extern const char* const gFontKindKeys[kNumFontKinds];
extern const uint8_t kDefaultVoiceColors[8];
extern juce::String gUIFontName;                       // interface font of the chosen language
extern juce::RecentlyOpenedFilesList gRecentFiles;     // File menu's recent list, at most 10
extern std::unique_ptr<juce::XmlElement> gToolPanelXml; // stored palette layout, or null

// What the user's preferences give a new score and the items made for it.
TScoreDefaults ScoreDefaultsOf (const TPreferences& prefs);

// Computes prefs.m_theme from m_themeIndex and m_dialogOpacity, then passes the colours on to
// the main window, the main view and the look-and-feel when they exist.
void ApplyTheme (TPreferences& prefs);
