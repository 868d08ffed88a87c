/*
 * Holds the global preferences record with the tables and globals that go with it, fills a record
 * with defaults, and derives score defaults and interface colours from it. SetDefaults chooses the
 * theme index and dialog opacity but computes no colours, so ApplyTheme has to run after it and
 * after any change to either value. ApplyTheme works in layers, each overwriting the one before:
 * shared colours, the theme table, the accents, then the opacity. The theme tables and their index
 * lists must stay in step with the colour numbers in TTheme.
 */
#include "app/TPreferences.h"
#include <memory>
#include <cstring>
#include <algorithm>
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "score/CDocumentHost.h"

TPreferences gPrefs;
// The first ten run from softest to loudest, and SetDefaults relies on that when it grades the
// velocities; the accent marks follow.
const char* const gDynamicKeys[kNumDynamics] = { "pppp", "ppp", "pp", "p", "mp", "mf", "f", "ff",
                                                 "fff", "ffff", "sf", "fz", "sfz", "sffz", "fp", "sfp" };
// The position is the font kind, so this order must match that of m_fonts.
const char* const gFontKindKeys[kNumFontKinds] = { "BarText", "SystemText", "RehearsalText", "PageText",
                                                   "LyricText", "BarNumber", "TrackName", "TrackAbbr",
                                                   "Tablature", "Ending", "Tempo", "Meter", "MultiRest",
                                                   "Metronome", "Chord", "Guitar", "GuitarFret" };
const uint8_t kDefaultVoiceColors[8] = { 0, 5, 60, 66, 85, 95, 6, 72 };
juce::String gUIFontName;
juce::RecentlyOpenedFilesList gRecentFiles;
std::unique_ptr<juce::XmlElement> gToolPanelXml;

namespace
{
// A marker is needed because a fully transparent colour can be meant: entry 25 is transparent
// white and is still applied.
constexpr uint32_t kUnset = 0x00000001; // marks the colours no theme sets (no real colour uses it)

// Dark Grey, colour 0 before its alpha is applied.
constexpr uint32_t kTheme0[TTheme::kNumColours] = {
    0xFF505A6B, 0xFF4F4F4F, 0xFF657082, 0xFF30ABD3, 0xFFFFFFFF, 0xFF28344B, 0xFF141A26, 0xFF404040,
    0x33FFFFFF, 0xFFEEEEEE, 0xFFFFFFFF, 0xFF353535, 0xFF575757, 0xFF202020, 0xFF87CEEB, 0xFFEEEEEE,
    0xFF464646, 0xFF6A6A6A, 0xFFEEEEEE, 0xFF464646, 0xFFEEEEEE, 0xFFEEEEEE, 0x6628344B, 0xFFEEEEEE,
    0xFFEEEEEE, 0x00FFFFFF, 0x3FE0E0E0, 0xFFEEEEEE, 0xFF30ABD3, 0xFFEEEEEE, 0xFF5B5B5B, kUnset,
    0x3FE0E0E0, 0xFFEEEEEE, 0xFF30ABD3, 0xFFEEEEEE, 0xFF808080, kUnset,     0xFF707070, 0xFF3F3F3F,
    0xFFDDDDDD, 0xFF6A6A6A, 0xFF0A0A0A, 0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF, 0xFF909090, 0xFF454545,
    0xFFFFFFFF, kUnset,     0xFF808080, 0xFF555555, 0xFFC0C0C0, 0xFFFFFFFF, 0xFF555555, kUnset,
    kUnset,     0xFF282828, 0xFF616A7A, 0xFF1C1F25, 0xFF00A6E6, 0xFF00425F, 0xFF555555, 0xFF383838,
    0xFF2B2B2B, 0xFF464646, 0xFF808080, 0xFF3ACFFF, 0xFF555555, 0xFF000000, 0xFFA4A4A4, 0xFF808080,
    0xFF5B5B5B, 0xFFE0E0E0, 0xFFCBCBCB, 0xFF5B6576, 0xFFE0E0E0, 0xFFEEEEEE, 0xFF9198A5, 0xFF555555,
    0xFF606060, 0xFF202020, 0xFF30ABD3, 0xFF707070, 0xFF383838, 0xFFC5C5C5, 0xFF707070, 0xFF383838,
    0xFF4682B4, 0xFF35648A, 0xFF33665B, 0xFF33665B, 0xFFFF0000,
};

// What sets the other themes apart: the frame colour (0) and the highlight colour, which
// colours 3, 28, 34 and 82 share.
struct TThemeAccent
{
    // Its alpha does not last: ApplyTheme replaces it with the dialog opacity.
    uint32_t frame;
    uint32_t highlight;
};
// Indexed by m_themeIndex. The first row repeats the colours already in kTheme0, so theme 0 comes
// out as the table has it.
constexpr TThemeAccent kAccents[6] = {
    { 0xFF505A6B, 0xFF30ABD3 }, // Dark Grey
    { 0xFF505A6B, 0xFF0B5696 }, // Slate Grey
    { 0xFF5E5E66, 0xFF056FB0 }, // Medium Grey
    { 0xFF4682B4, 0xFF6B9BC3 }, // Steel Blue
    { 0xFF006400, 0xFF008000 }, // Bright Green
    { 0xFFFF0000, 0xFFFF0000 }, // Red
};
// kTheme0 has the same blue at these four places; another colour meant to follow the highlight
// needs its index added here.
constexpr int kHighlightIndexes[] = { 3, 28, 34, 82 };

// The two tests keep the product within a byte. Scaling by 255.996 gives 255 a share of the range
// just below 1 too: 0.6 gives 153.6, cut to 153, and 0.997 gives 255.
uint8_t OpacityToAlpha (float opacity)
{
    if (opacity <= 0.0f)
        return 0;
    if (opacity >= 1.0f)
        return 255;
    return (uint8_t) (opacity * 255.996f);
}

// A variable that is set but empty counts as not set, and the system's documents folder is used.
juce::File DocumentsFolder()
{
    if (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_HOME", {}).isNotEmpty())
        return GetHomeFolder().getChildFile ("Documents");
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

// Besides the record passed in, this changes the globals gRecentFiles and gToolPanelXml, even when
// p is not gPrefs. m_version, m_minVersion, m_bExportMono, m_curOutputChannel and m_theme keep the
// values they had.
void TPreferences::SetDefaults (TPreferences& p)
{
    p.m_language = 0;
    p.m_bIsFullScreen = 1;
    p.m_bPlayInFullScreen = 0;
    p.m_mainWindowBounds = { 0, 0, 1024, 768 };
    p.m_dialogOpacity = 0.6f;
    p.m_bPluginsOnTop = 1;
    p.m_bShowBorder = 0;
    p.m_bAutoBeam = 1;
    p.m_bAutoSpace = 1;
    p.m_bAutoTranscribe = 1;
    p.m_bAutoSaveLibraries = 0;
    p.m_bAutoWrap = 1;
    p.m_bSkipTiedNotes = 1;
    p.m_bDoubleBar = 1;
    p.m_noteNameType = 0;
    p.m_bDragChromatic = 0;
    p.m_bShowTempoValue = 0;
    p.m_bShowTempoText = 0;
    p.m_bRawHeads = 0;
    p.m_bLinearHasData = 1;
    p.m_bManualSlurs = 0;
    p.m_bShowGuitarFrames = 0;
    p.m_bShowTitleHolders = 1;
    p.m_bShowDataExpressions = 0;
    p.m_bShowBreaks = 1;
    p.m_middleC = 1;
    p.m_bDragNote = 1;
    p.m_volumeCtrl = 7;
    p.m_bDragChord = 0;
    p.m_bResetModWheel = 1;
    p.m_bChordPanelFrames = 1;
    p.m_resetModWheelValue = 96;
    p.m_bStepEnterTypedPitch = 0;
    p.m_bShowTimeCode = 0;
    p.m_bShowTempo = 0;
    p.m_bAutoCorrect = 0;
    p.m_bLeftEdgeBarline = 0;
    p.m_extractPercentage = 0;
    p.m_bAutoRests = 1;
    p.m_grid = 0;
    p.m_bShowTrackVoiceNames = 0;
    p.m_bShowSecondaryNames = 1;
    p.m_bShowUndoBtns = 0;
    p.m_bFitImportedScores = 0;
    p.m_runtimeFlags[0] = 1;
    p.m_runtimeFlags[1] = 0;
    p.m_bAutoCollisions = 1;
    p.m_bLargeTools = 0;
    p.m_themeIndex = 0;
    p.m_bSplitEnabled = 1;
    p.m_bOneVoice = 1;
    p.m_filterType = 0;
    p.m_splitPitch = 60;
    p.m_bRecTuplets = 1;
    p.m_bRecStaccato = 0;
    p.m_bRecTenuto = 0;
    p.m_recStaccatoValue = 50;
    p.m_recTenutoValue = 90;
    std::fill (std::begin (p.m_recordFilter), std::end (p.m_recordFilter), uint8_t (0));
    p.m_renderType = 0;
    p.m_bClickEnabled = 0;
    p.m_bClickInRecord = 1;
    p.m_bClickInPlay = 0;
    p.m_bClickInCountoff = 0;
    p.m_countBars = 1;
    // Pitch, velocity, duration, device and channel. The accented beat is higher (80 against 74),
    // louder (120 against 80) and longer (50 ms against 40) on the same device and channel.
    const int32_t accent[5] = { 80, 120, 50, 0, 9 };
    const int32_t normal[5] = { 74, 80, 40, 0, 9 };
    std::copy (std::begin (accent), std::end (accent), p.m_accentClick);
    std::copy (std::begin (normal), std::end (normal), p.m_normalClick);
    p.m_bThruOn = 1;
    const int32_t thru[6] = { -1, 0, 0, -1, -1, 0 };
    std::copy (std::begin (thru), std::end (thru), p.m_thruRouting);
    p.m_quantizeIndex = 5;
    p.m_bUseDefaultDevice = 0;
    p.m_defaultDevice = 0;
    p.m_defaultDeviceChannel = 0;
    // -1 means no sync output, in keeping with the empty m_syncDevice name set below.
    p.m_syncDeviceIndex = -1;
    p.m_bSendSync = 0;
    p.m_bLocalOff = 0;
    p.m_bLocalOn = 0;
    p.m_bAutoSaveScores = 1;
    p.m_autoSaveMinutes = 1;
    p.m_bLyricsToEOS = 0;
    // The ten graded dynamics climb in steps of 10: pppp gets 30, mf at index 5 gets 80 and ffff
    // gets 120, still under MIDI's limit of 127. The accents from sf on share 110.
    for (int i = 0; i < kNumDynamics; ++i)
        p.m_dynamicVelocities[i] = i < 10 ? 30 + 10 * i : 110;

    gRecentFiles.setMaxNumberOfItems (kMaxRecentFiles);

    // Engraver settings and fonts both come from this one standard set, so a default record agrees
    // with what TScoreDefaults calls standard.
    const TScoreDefaults standard = TScoreDefaults::Standard();
    p.m_engraver = standard.engraver;

    p.m_chordLibraryPath = GetLibraryFolder ("Chord Symbols").getChildFile ("Guitar Frames.xml").getFullPathName();
    p.m_expressionLibraryPath = GetLibraryFolder ("Expressions").getChildFile ("Expressions.xml").getFullPathName();
    p.m_lastDevice = {};
    p.m_lastLibrary = {};
    p.m_musicFolder = GetScoresFolder ("Scores").getFullPathName();
    p.m_audioExportFolder = GetScoresFolder ("Audio").getFullPathName();
    p.m_imageInputFolder = GetPicturesFolder().getFullPathName();
    p.m_importInputFolder = DocumentsFolder().getFullPathName();
    p.m_autoSaveFolder = GetScoresFolder ("Auto Save").getFullPathName();
    p.m_syncDevice = {};

    std::copy (std::begin (standard.fonts), std::end (standard.fonts), p.m_fonts);

    std::fill (std::begin (p.m_chordKindBytes), std::end (p.m_chordKindBytes), uint8_t (0));
    // These and the voice colours are palette indexes, not colours, so they do not change with the
    // theme.
    p.m_hiliteColorIndex = 1;
    p.m_selectColorIndex = 12;
    std::copy (std::begin (kDefaultVoiceColors), std::end (kDefaultVoiceColors), p.m_voiceColors);
    p.m_bAdvanceCursor = 1;
    p.m_bAdvanceAfterPaste = 0;
    p.m_bNoRehearsalBox = 0;
    p.m_bShowAllPopupNames = 1;
    p.m_newScoreFlag = 1;
    p.m_bNewDialog = 1;
    p.m_bPalettesWithScore = 0;
    p.m_bLeaveHilighted = 1;

    gToolPanelXml.reset();
}

// The result is a copy: later edits to the preferences do not reach it. The font indexes in it are
// valid for this run only.
TScoreDefaults ScoreDefaultsOf (const TPreferences& prefs)
{
    TScoreDefaults d;
    std::copy (std::begin (prefs.m_fonts), std::end (prefs.m_fonts), d.fonts);
    d.engraver = prefs.m_engraver;
    d.showGuitarFrames = prefs.m_bShowGuitarFrames != 0;
    return d;
}

// Works on any record, but the colours are announced to the whole interface, so pass the record
// that is meant to be in force.
void ApplyTheme (TPreferences& prefs)
{
    auto& t = prefs.m_theme;
    const juce::Colour shared (101, 112, 130), frames (120, 130, 150);

    // With a theme index of 0 to 5 the table below overwrites all the colours of this block, so
    // they show only when the index is out of range. Colours not set here then keep what they had.
    t[21] = juce::Colour (0xFFEEEEEEu);
    t[50] = juce::Colours::grey;
    t[51] = juce::Colours::darkgrey;
    t[52] = juce::Colours::silver;
    t[53] = juce::Colours::white;
    // darker (0.1f) divides each channel by 1.1: 224 becomes 203, the CB that kTheme0 also has at
    // 74.
    t[74] = juce::Colour (0xFFE0E0E0u).darker (0.1f);
    t[75] = shared.darker (0.1f);
    t[76] = juce::Colour (0xFFE0E0E0u);
    t[77] = juce::Colour (0xFFEEEEEEu);
    t[78] = shared.brighter (0.4f);
    t[79] = juce::Colours::darkgrey;
    t[83] = t[86] = frames.brighter (0.2f);
    t[84] = t[87] = frames.darker (0.4f);
    t[85] = juce::Colour (77, 195, 234);
    t[88] = juce::Colours::steelblue.darker (0.4f);
    t[90] = juce::Colour (51, 102, 91);
    // Derived from entry 90, which must be set first.
    t[91] = t[90].darker (0.4f);

    // The bound is the number of rows in kAccents and has to grow with it.
    if (prefs.m_themeIndex >= 0 && prefs.m_themeIndex < 6)
    {
        for (int i = 0; i < TTheme::kNumColours; ++i)
            if (kTheme0[i] != kUnset)
                t[i] = juce::Colour (kTheme0[i]);
        // The accents go in after the table, which would otherwise put theme 0's frame and
        // highlight back.
        const auto& accent = kAccents[prefs.m_themeIndex];
        t[0] = juce::Colour (accent.frame);
        for (int i : kHighlightIndexes)
            t[i] = juce::Colour (accent.highlight);
    }

    // Must follow every assignment to entry 0, since those colours are opaque. With an index out
    // of range the old frame colour stays and only its alpha changes.
    t[0] = t[0].withAlpha (OpacityToAlpha (prefs.m_dialogOpacity));

    // Comes last so that the receivers get the finished set, opacity included.
    DocumentHost().ThemeChanged (t);
}
