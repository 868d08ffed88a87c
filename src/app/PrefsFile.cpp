/*
 * Keeps the preferences in one settings file, held open in gPrefsFile from start-up until
 * SavePrefs. Opening checks the file's XML, sets a damaged file aside and picks the interface
 * language. Loading turns the stored Prefs element into a TPreferences record, and saving builds
 * that element anew from the record. Tables pair attribute keys with record members, so that one
 * table serves both directions. When gPrefsFile is null, loading and writing return early and the
 * defaults stand. The palette layout travels apart from the record, in gToolPanelXml, and most
 * step-input values go straight to the tool state.
 */
#include "app/PrefsFile.h"
#include "panels/tools/TToolState.h"
#include "dialogs/MetaKeys.h"
#include "views/ContentComp.h"
#include <memory>
#include <algorithm>
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "app/XmlHelpers.h"
#include "platform/CModalSeam.h"
#include "platform/FontAliases.h"

// Null before OpenPrefsFile, after an opening that failed, and again after SavePrefs.
std::unique_ptr<juce::PropertiesFile> gPrefsFile;
// Where a damaged file was moved; an empty File means there is nothing to report.
juce::File gSetAsidePrefsFile;

namespace
{
struct TLanguage
{
    const char* name;
    const char* file; // nullptr: no translation file
};
// The row number is what the file stores under "Language", so rows must keep their places: a
// stored 3 means German. A new language belongs at the end, with kNumLanguages raised.
constexpr TLanguage kLanguages[kNumLanguages] = {
    { "English", nullptr },
    { "French", "French.txt" },
    { "Italian", "Italian.txt" },
    { "German", "German.txt" },
    { "Japanese", "Japanese.txt" },
    { "Chinese-Simplified", "Chinese-Simplified.txt" },
    { "Chinese-Traditional", nullptr },
    { "Norwegian", "Norwegian.txt" },
    { "Spanish", "Spanish.txt" },
    { "Russian", "Russian.txt" },
};
// These two must match the rows of kLanguages.
constexpr int kChineseSimplified = 5;
constexpr int kChineseTraditional = 6;

// One stored value of the record: a flag (written 0 or 1) or an int32.
struct TField
{
    const char* key;
    // One of the two member pointers is set and the other is null; WriteFields and ReadFields tell
    // the kind of value by that.
    uint8_t TPreferences::* flag;
    int32_t TPreferences::* value;
};
constexpr TField Flag (const char* key, uint8_t TPreferences::* f) { return { key, f, nullptr }; }
constexpr TField Int (const char* key, int32_t TPreferences::* v) { return { key, nullptr, v }; }

using P = TPreferences;
// Keys are the names in the file: renaming one loses the stored value, and the default is used
// instead. Despite the table's name, Grid and SaveMinutes are numbers.
const TField kAutoFlags[] = {
    Flag ("Beam", &P::m_bAutoBeam), Flag ("Space", &P::m_bAutoSpace), Flag ("Correct", &P::m_bAutoCorrect),
    Flag ("Collisions", &P::m_bAutoCollisions), Flag ("Transcribe", &P::m_bAutoTranscribe),
    Flag ("Wrap", &P::m_bAutoWrap), Flag ("SkipTiedNotes", &P::m_bSkipTiedNotes),
    Flag ("DoubleBar", &P::m_bDoubleBar), Flag ("LeftEdgeBarline", &P::m_bLeftEdgeBarline),
    Flag ("Rests", &P::m_bAutoRests), Int ("Grid", &P::m_grid), Flag ("ShowTempoValue", &P::m_bShowTempoValue),
    Flag ("ShowTempoText", &P::m_bShowTempoText), Flag ("ShowTrackVoiceNames", &P::m_bShowTrackVoiceNames),
    Flag ("ShowSecondaryNames", &P::m_bShowSecondaryNames), Flag ("RawHeads", &P::m_bRawHeads),
    Flag ("ShowUndoBtns", &P::m_bShowUndoBtns), Flag ("FitImportedScores", &P::m_bFitImportedScores),
    Flag ("PluginsOnTop", &P::m_bPluginsOnTop), Flag ("ShowGuitarFrames", &P::m_bShowGuitarFrames),
    Flag ("ShowTitleHolders", &P::m_bShowTitleHolders), Flag ("ShowDataExpressions", &P::m_bShowDataExpressions),
    Flag ("ShowBreaks", &P::m_bShowBreaks), Flag ("LinearHasData", &P::m_bLinearHasData),
    Flag ("NoRehearsalBox", &P::m_bNoRehearsalBox), Flag ("AdvanceCursor", &P::m_bAdvanceCursor),
    Flag ("AdvanceAfterPaste", &P::m_bAdvanceAfterPaste), Flag ("NewDialog", &P::m_bNewDialog),
    Flag ("Save", &P::m_bAutoSaveScores), Int ("SaveMinutes", &P::m_autoSaveMinutes),
    Flag ("LyricsToEOS", &P::m_bLyricsToEOS), Flag ("PalettesWithScore", &P::m_bPalettesWithScore),
    Flag ("LeaveHilighted", &P::m_bLeaveHilighted), Flag ("ShowAllPopupNames", &P::m_bShowAllPopupNames),
    Flag ("ManualSlurs", &P::m_bManualSlurs),
};
// Playback's values up to "SyncDevice", then the ones after it.
const TField kPlaybackBeforeSync[] = {
    Int ("NoteNameType", &P::m_noteNameType), Int ("QuantizeIndex", &P::m_quantizeIndex),
    Flag ("DragChromatic", &P::m_bDragChromatic), Flag ("DragChord", &P::m_bDragChord),
    Flag ("DragNote", &P::m_bDragNote), Int ("VolumeCtrl", &P::m_volumeCtrl), Int ("MiddleC", &P::m_middleC),
    Flag ("ResetModWheel", &P::m_bResetModWheel), Int ("ResetModWheelValue", &P::m_resetModWheelValue),
    Flag ("UseDefaultDevice", &P::m_bUseDefaultDevice), Int ("DefaultDevice", &P::m_defaultDevice),
    Int ("DefaultDeviceChannel", &P::m_defaultDeviceChannel), Flag ("SendSync", &P::m_bSendSync),
};
// A table of its own because "SyncDevice" is a string, which TField cannot describe. The split
// only fixes the order of writing; reading goes by key.
const TField kPlaybackAfterSync[] = {
    Int ("RenderType", &P::m_renderType), Flag ("LocalOff", &P::m_bLocalOff), Flag ("LocalOn", &P::m_bLocalOn),
    Flag ("ThruOn", &P::m_bThruOn),
};
const TField kMetronomeFlags[] = {
    Flag ("ClickEnabled", &P::m_bClickEnabled), Flag ("ClickInRecord", &P::m_bClickInRecord),
    Flag ("ClickInPlay", &P::m_bClickInPlay), Flag ("ClickInCountoff", &P::m_bClickInCountoff),
};
// The position is the index into m_accentClick and m_normalClick. The keys are joined to a prefix,
// so index 1 is stored as "AccentedVelocity" and "UnacccentedVelocity".
const char* const kClickKeys[5] = { "Pitch", "Velocity", "Duration", "Device", "Channel" };
const TField kRecord[] = {
    Flag ("SplitEnabled", &P::m_bSplitEnabled), Int ("SplitPitch", &P::m_splitPitch),
    Flag ("OneVoice", &P::m_bOneVoice), Flag ("Tuplets", &P::m_bRecTuplets),
    Flag ("Staccato", &P::m_bRecStaccato), Flag ("Tenuto", &P::m_bRecTenuto),
    Int ("StaccatoValue", &P::m_recStaccatoValue), Int ("TenutoValue", &P::m_recTenutoValue),
};
// The position is the index into m_recordFilter. A list shorter than kNumRecordFilters would leave
// null keys at its end.
const char* const kFilterKeys[kNumRecordFilters] = {
    "Notes", "ProgramChange", "PitchBend", "ChannelPressure", "AfterTouch", "DX7AfterTouch", "ModWheel",
    "BreathController", "FootController", "PortamentoTime", "Volume", "Pan", "Sustain", "PortamentoPedal",
};
const char* const kChordKindKeys[4] = { "Major", "Minor", "Diminished", "Augmented" };
struct TPathField
{
    const char* key;
    juce::String TPreferences::* path;
};
// The last two entries are not folders but share the string handling; ReadPrefsElement treats them
// differently only when their attribute is missing.
const TPathField kPathNames[] = {
    { "MusicFolder", &P::m_musicFolder },       { "AudioExport", &P::m_audioExportFolder },
    { "ImageInputFolder", &P::m_imageInputFolder }, { "ImportInputFolder", &P::m_importInputFolder },
    { "AutoSaveFolder", &P::m_autoSaveFolder }, { "LastDevice", &P::m_lastDevice },
    { "LastLibrary", &P::m_lastLibrary },
};

// A flag is written as 1 for any value other than 0, so a byte of 255 is stored as 1 and reads
// back as 1.
void WriteFields (juce::XmlElement& e, const TPreferences& p, const TField* fields, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const auto& f = fields[i];
        if (f.flag != nullptr)
            e.setAttribute (f.key, p.*f.flag != 0 ? 1 : 0);
        else if (f.value != nullptr)
            e.setAttribute (f.key, p.*f.value);
    }
}

// A missing attribute keeps what the record holds, so the record must carry its defaults before
// this runs. That is how a setting newer than the file gets its value.
void ReadFields (const juce::XmlElement& e, TPreferences& p, const TField* fields, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const auto& f = fields[i];
        if (f.flag != nullptr)
            p.*f.flag = e.getBoolAttribute (f.key, p.*f.flag != 0) ? 1 : 0;
        else if (f.value != nullptr)
            p.*f.value = e.getIntAttribute (f.key, p.*f.value);
    }
}

// These overloads take the length from the array itself, so a table can grow without a count to
// update.
template <size_t N>
void WriteFields (juce::XmlElement& e, const TPreferences& p, const TField (&fields)[N]) { WriteFields (e, p, fields, N); }
template <size_t N>
void ReadFields (const juce::XmlElement& e, TPreferences& p, const TField (&fields)[N]) { ReadFields (e, p, fields, N); }

void WriteFlag (juce::XmlElement& e, const char* key, uint8_t v) { e.setAttribute (key, v != 0 ? 1 : 0); }
uint8_t ReadFlag (const juce::XmlElement& e, const char* key, uint8_t current)
{
    return e.getBoolAttribute (key, current != 0) ? 1 : 0;
}

// Four integers separated by commas, semicolons or white space; missing ones are 0.
juce::Rectangle<int> StringToRect (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, ",; \t\r\n", {});
    // Two separators in a row leave an empty part between them: "10, 20" would otherwise count as
    // three parts and put the 20 in the wrong place.
    parts.removeEmptyStrings();
    int v[4] = {};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        v[i] = parts[i].getIntValue();
    return { v[0], v[1], v[2], v[3] };
}

// The result indexes kLanguages, so a stored number outside the table, or having no open file,
// gives 0, English.
int StoredLanguage()
{
    const int language = gPrefsFile != nullptr ? gPrefsFile->getIntValue ("Language", 0) : 0;
    return language >= 0 && language < kNumLanguages ? language : 0;
}

// Copies every file of `from` to the same place under `to` (files already there are kept);
// true when every file of `from` is then found at its new place.
bool CopyFolderVerified (const juce::File& from, const juce::File& to)
{
    bool ok = true;
    // Folders are made first so that empty ones are carried over too. The call stands to the left
    // of "&& ok" so that it runs even after an earlier failure; one bad entry does not stop the
    // rest.
    for (const auto& dir : from.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, true, "*"))
        ok = to.getChildFile (dir.getRelativePathFrom (from)).createDirectory().wasOk() && ok;
    for (const auto& file : from.findChildFiles (juce::File::findFiles, true, "*"))
    {
        const auto target = to.getChildFile (file.getRelativePathFrom (from));
        // The file already there is not compared with the old one. Only something other than a
        // file under that name, such as a folder, makes the result false.
        if (target.exists())
        {
            ok = target.existsAsFile() && ok;
            continue;
        }
        // A copy counts only when its content matches the source, because the caller deletes the
        // source on a true result.
        ok = target.getParentDirectory().createDirectory().wasOk() && file.copyFileTo (target)
             && target.hasIdenticalContentTo (file) && ok;
    }
    return ok;
}

// The word is translated at the moment of the call, so the text has to be built again whenever the
// translation changes.
void SetVersionText() { gVersionText = TRANS ("Version") + " " + "5.5.2"; }

// The framework writes stored elements out again on one line and then crashes on an element
// that follows text (it asks for a line break it has set to none). The program never writes
// text inside these elements: such a tree is damaged.
bool HasElementAfterText (const juce::XmlElement& e)
{
    // Looks at each level on its own and goes down into child elements. Text followed by an
    // element, as in <A>x<B/></A>, gives true; <A><B/>x</A> gives false because the text comes
    // last.
    bool afterText = false;
    for (const auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement())
        {
            afterText = true;
            continue;
        }
        if (afterText || HasElementAfterText (*child))
            return true;
    }
    return false;
}

// A value of the open file that holds an element; null when there is none or it is damaged.
std::unique_ptr<juce::XmlElement> StoredXmlValue (const char* key) { return ParseSettingsXml (gPrefsFile->getValue (key)); }

// The child is copied deeply, so the stored tree may be freed afterwards; the new parent owns the
// copy. A missing tree or tag adds nothing.
void CopyStoredChild (const juce::XmlElement* stored, juce::XmlElement& prefs, const char* tag)
{
    if (stored != nullptr)
        if (auto* child = stored->getChildByName (tag))
            prefs.addChildElement (new juce::XmlElement (*child));
}
} // namespace

// Reads gAppName, and on the Mac gMakerName as well, so both must be set before the first call. It
// also sets the version text as a side effect.
juce::PropertiesFile::Options SettingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = gAppName;
    options.filenameSuffix = "settings";
   #if JUCE_MAC
    options.folderName = gMakerName + "/" + gAppName;
   #else
    // An absolute folder name puts the framework's default file into the support folder.
    options.folderName = GetSupportFolder().getFullPathName();
   #endif
    options.osxLibrarySubFolder = "Application Support";
    SetVersionText();
    return options;
}

// Only the folder of the framework's default file is used; the file name, made from the
// application name, is replaced by a fixed one.
juce::File GetPrefsFile()
{
    return SettingsFileOptions().getDefaultFile().getSiblingFile ("Preferences.settings");
}

// Undoes a folder nested in one of the same name: Maker/Maker/X becomes Maker/X. An old folder
// without subfolders is left alone. The old tree is deleted only after a verified copy; otherwise
// it stays and the next start tries again.
void MoveOldSupportFolder()
{
    const auto makerFolder = GetAppDataFolder().getChildFile (gMakerName);
    const auto oldFolder = makerFolder.getChildFile (gMakerName);
    if (! oldFolder.isDirectory() || oldFolder.findChildFiles (juce::File::findDirectories, false, "*").isEmpty())
        return;
    if (CopyFolderVerified (oldFolder, makerFolder))
        oldFolder.deleteRecursively();
}

// Null stands for an empty text, one that ParseXmlSafely does not accept and a damaged tree alike,
// so callers need a single test and fall back to their defaults.
std::unique_ptr<juce::XmlElement> ParseSettingsXml (const juce::String& text)
{
    auto xml = text.isNotEmpty() ? ParseXmlSafely (text, kMaxSettingsXmlBytes) : nullptr;
    if (xml != nullptr && HasElementAfterText (*xml))
        return nullptr;
    return xml;
}

// Null means that the file exists but cannot be used. A file that does not exist is no failure: it
// gives an empty set of values, as on a first start.
std::unique_ptr<juce::PropertiesFile> OpenSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    if (file.exists())
    {
        const auto tree = ParseXmlFileSafely (file, kMaxSettingsXmlBytes);
        if (tree == nullptr || ! tree->hasTagName ("PROPERTIES") || HasElementAfterText (*tree))
            return nullptr;
        // The framework's object parses its file itself, with the framework's parser: it is
        // given the text the framework's writer makes of the tree just read (what the program
        // writes anyway), never the text as found.
        juce::MemoryOutputStream canonical;
        tree->writeTo (canonical);
        juce::MemoryBlock found;
        if (! file.loadFileAsData (found))
            return nullptr;
        // The file is rewritten only when its bytes differ from the writer's form. If that fails
        // the result is null, since the framework would otherwise parse the text as found.
        if (found != canonical.getMemoryBlock() && ! tree->writeTo (file))
            return nullptr;
    }
    auto settings = std::make_unique<juce::PropertiesFile> (file, options);
    if (! settings->isValidFile())
        return nullptr;
    return settings;
}

void OpenPrefsFile()
{
    auto options = SettingsFileOptions();
    const auto file = GetPrefsFile();
    // Must run before the file is opened, so that preferences carried over from the old folder are
    // the ones read.
    MoveOldSupportFolder();
    gPrefsFile = OpenSettingsFile (file, options);
    if (gPrefsFile == nullptr)
    {
        // A damaged file is kept for the user under a dated name and the defaults start anew;
        // when it cannot be moved the defaults stay and nothing is written over it at quit.
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged-"
                                                + juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S"))
                               .getNonexistentSibling (false);
        // On failure gPrefsFile stays null, and this is what later keeps WritePrefsFile from
        // touching the damaged file.
        if (! file.moveFileTo (aside))
            return;
        gSetAsidePrefsFile = aside;
        // The path is free now, so this second opening starts with no stored values.
        gPrefsFile = OpenSettingsFile (file, options);
        if (gPrefsFile == nullptr)
            return;
    }

    // The stored choice of the preferences dialog; a first start is English.
    gPrefs.m_language = StoredLanguage();
    // Set ahead of the returns below, so that the English and Traditional Chinese paths leave with
    // a valid font name and language.
    gUIFontName = "Arial";
    gUILanguage = 0;
    const int language = gPrefs.m_language;
    if (language == 0)
        return;
    if (language == kChineseSimplified)
        gUIFontName = "STHeiti";
    // This row of kLanguages has no translation file, so the interface stays English.
    if (language == kChineseTraditional)
    {
        gPrefs.m_language = 0;
        return;
    }
    gUILanguage = language;
    // The framework takes ownership of the new mappings and frees them when others replace them.
    // The false makes the lookup respect the case of the keys.
    const auto path = GetResourcesFolder().getChildFile ("Languages").getChildFile (GetLanguageFileName (language));
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (path, false));
    SetVersionText(); // now in the chosen language
    // A face that is not installed would draw no text at all; the framework's default stays then.
    if (IsFontInstalled (gUIFontName))
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (ResolveFontAlias (gUIFontName));
}

void ReportSetAsidePrefsFile()
{
    if (gSetAsidePrefsFile == juce::File())
        return;
    // Copied and cleared before the box opens: the box may run a message loop, and a second call
    // from there then finds nothing to report.
    const auto aside = gSetAsidePrefsFile;
    gSetAsidePrefsFile = juce::File();
    CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Preferences"),
                            TRANS ("The preferences file was damaged. It has been kept as \"%s\" and the program "
                                   "starts with the default preferences.").replace ("%s", aside.getFullPathName()));
}

// Expects the defaults in gPrefs, the installed names in gFontNames and the default fonts to be
// set, since missing values and unknown fonts fall back to them. Opens the file only if start-up
// has not done so.
void LoadPrefs()
{
    if (gPrefsFile == nullptr)
        OpenPrefsFile();
    if (gPrefsFile == nullptr)
        return;
    if (! gPrefsFile->isValidFile())
    {
        gPrefsFile.reset();
        return;
    }
    // The defaults have just been set; the stored language choice survives them.
    gPrefs.m_language = StoredLanguage();

    if (auto recent = StoredXmlValue ("RecentList"))
    {
        // Runs backwards because the list puts the latest addition at the top: with three entries
        // it adds 3, 2, 1 and ends up as 1, 2, 3. Empty or relative paths are skipped.
        for (int k = kMaxRecentFiles; k >= 1; --k)
        {
            const auto path = recent->getStringAttribute ("RecentFile_" + juce::String (k));
            if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
                gRecentFiles.addFile (juce::File (path));
        }
    }
    ReadPrefsXml (gPrefs);
}

// On false the record is untouched and keeps its defaults. The meta keys are read from the same
// element.
bool ReadPrefsXml (TPreferences& prefs)
{
    if (gPrefsFile == nullptr)
        return false;
    auto xml = StoredXmlValue ("Prefs");
    if (xml == nullptr)
        return false;
    ReadPrefsElement (*xml, prefs);
    ReadMetaKeys (*xml);
    return true;
}

// Fills more than the record: step-input values go to gToolState, the palette layout to
// gToolPanelXml, and the theme is applied at the end. A missing group leaves its settings as they
// were, but a few attributes have fixed fallbacks, such as 0 for the version and 1 for full screen
// and the border.
void ReadPrefsElement (const juce::XmlElement& xml, TPreferences& p)
{
    p.m_version = xml.getIntAttribute ("Version", 0);
    p.m_bLargeTools = ReadFlag (xml, "LargeTools", p.m_bLargeTools);
    p.m_themeIndex = xml.getIntAttribute ("Theme", p.m_themeIndex);
    p.m_dialogOpacity = (float) xml.getDoubleAttribute ("DialogOpacity", p.m_dialogOpacity);
    p.m_bIsFullScreen = ReadFlag (xml, "IsFullScreen", 1);
    p.m_bPlayInFullScreen = ReadFlag (xml, "PlayInFullScreen", p.m_bPlayInFullScreen);
    p.m_mainWindowBounds = StringToRect (xml.getStringAttribute ("MainWindowBounds"));
    p.m_bShowBorder = ReadFlag (xml, "ShowBorder", 1);
    p.m_bChordPanelFrames = ReadFlag (xml, "ChordPanelFrames", p.m_bChordPanelFrames);
    if (xml.hasAttribute ("VoiceColors"))
    {
        GetXmlByteArray (xml, "VoiceColors", p.m_voiceColors, 8);
        // Eight zeros count as no choice at all and bring back the whole default set. Otherwise
        // only a value outside the palette is replaced: in 5, 200, 7 the 200 becomes the default
        // for its own voice.
        const bool allZero = std::all_of (std::begin (p.m_voiceColors), std::end (p.m_voiceColors),
                                          [] (uint8_t c) { return c == 0; });
        for (int i = 0; i < 8; ++i)
            if (allZero || p.m_voiceColors[i] >= 144) // gPalette has 144 colours
                p.m_voiceColors[i] = kDefaultVoiceColors[i];
    }

    if (auto* e = xml.getChildByName ("AutoFlags"))
        ReadFields (*e, p, kAutoFlags);

    if (auto* e = xml.getChildByName ("Playback"))
    {
        ReadFields (*e, p, kPlaybackBeforeSync);
        p.m_syncDevice = e->getStringAttribute ("SyncDevice");
        ReadFields (*e, p, kPlaybackAfterSync);
        // The empty Transport element is only a marker. The two flags are attributes of Playback
        // itself and are read only when the marker is there; without it the record keeps its
        // values.
        if (e->getChildByName ("Transport") != nullptr)
        {
            p.m_bShowTimeCode = ReadFlag (*e, "ShowTimeCode", 0);
            p.m_bShowTempo = ReadFlag (*e, "ShowTempo", 0);
        }
        if (auto* m = e->getChildByName ("Metronome"))
        {
            ReadFields (*m, p, kMetronomeFlags);
            p.m_countBars = (int16_t) m->getIntAttribute ("CountBars", p.m_countBars);
            for (int i = 0; i < 5; ++i)
            {
                p.m_accentClick[i] = m->getIntAttribute (juce::String ("Accented") + kClickKeys[i], p.m_accentClick[i]);
                p.m_normalClick[i] = m->getIntAttribute (juce::String ("Unaccented") + kClickKeys[i], p.m_normalClick[i]);
            }
        }
        if (auto* d = e->getChildByName ("Dynamics"))
            for (int i = 0; i < kNumDynamics; ++i)
                p.m_dynamicVelocities[i] = d->getIntAttribute (gDynamicKeys[i], p.m_dynamicVelocities[i]);
    }

    if (auto* e = xml.getChildByName ("Record"))
    {
        ReadFields (*e, p, kRecord);
        if (auto* f = e->getChildByName ("Filter"))
        {
            p.m_filterType = f->getIntAttribute ("Type", p.m_filterType);
            for (int i = 0; i < kNumRecordFilters; ++i)
                p.m_recordFilter[i] = ReadFlag (*f, kFilterKeys[i], p.m_recordFilter[i]);
        }
    }

    if (auto* e = xml.getChildByName ("StepInput"))
    {
        // These values live in the tool state, not in the record, so ResetToolState has to run
        // before the preferences are read. Only StepEnterTypedPitch belongs to the record.
        auto& o = gToolState;
        o.m_stepDurationPct = e->getIntAttribute ("StepDurationPct", o.m_stepDurationPct);
        o.m_stepVelocity = e->getIntAttribute ("StepVelocity", o.m_stepVelocity);
        o.m_bStepVelocityAsPlayed = ReadFlag (*e, "StepVelocityAsPlayed", o.m_bStepVelocityAsPlayed);
        // Read as a number, not through ReadFlag, so a value other than 0 or 1 is kept;
        // CreatePrefsXml writes it the same way.
        o.m_bStepTranspose = (uint8_t) e->getIntAttribute ("StepTranspose", o.m_bStepTranspose);
        o.m_stepStemDir = e->getIntAttribute ("StepStemDir", o.m_stepStemDir);
        o.m_bSplitStaves = ReadFlag (*e, "SplitStaves", o.m_bSplitStaves);
        p.m_bStepEnterTypedPitch = ReadFlag (*e, "StepEnterTypedPitch", p.m_bStepEnterTypedPitch);
    }

    if (auto* e = xml.getChildByName ("Libraries"))
    {
        p.m_bAutoSaveLibraries = ReadFlag (*e, "AutoSave", p.m_bAutoSaveLibraries);
        for (int i = 0; i < 4; ++i)
            p.m_chordKindBytes[i] = (uint8_t) e->getIntAttribute (kChordKindKeys[i], p.m_chordKindBytes[i]);
    }

    // The numbering starts at 1 and includes kNumValues, in the file as well as in GetValue and
    // SetValue.
    if (auto* e = xml.getChildByName ("Engraver"))
        for (int k = 1; k <= TEngraverSettings::kNumValues; ++k)
            p.m_engraver.SetValue (k, (int16_t) e->getIntAttribute ("Setting-" + juce::String (k), p.m_engraver.GetValue (k)));

    if (auto* e = xml.getChildByName ("FontNames"))
    {
        for (int i = 0; i < kNumFontKinds; ++i)
        {
            auto& font = p.m_fonts[i];
            const juce::String key (gFontKindKeys[i]);
            // Fonts are stored by name because an index holds only for the fonts installed at this
            // start. Without a stored name, the name of the current font is looked up again.
            const auto name = e->getStringAttribute (key, GetFontName (gFontNames, font.index));
            int index = FindFontIndex (gFontNames, name, true);
            // Index 0 is not accepted as a choice here and becomes the default text font.
            if (index == 0)
                index = gDefaultTextFont.index;
            font.index = (int16_t) index;
            font.size = (int16_t) e->getIntAttribute (key + "-size", font.size);
            if (font.size == 0)
                font.size = 12;
            font.style = (uint8_t) e->getIntAttribute (key + "-face", font.style);
        }
        // Set after the loop, so the meter font is the music font whatever the file says.
        p.m_fonts[kFontMeter] = gDefaultMusicFont;
    }

    if (auto* e = xml.getChildByName ("PathNames"))
        for (const auto& f : kPathNames)
        {
            // When their attribute is missing, the last device and library become empty, while the
            // folders keep their defaults.
            const bool noDefault = f.path == &P::m_lastDevice || f.path == &P::m_lastLibrary;
            p.*f.path = e->getStringAttribute (f.key, noDefault ? juce::String() : p.*f.path);
        }

    if (auto* e = xml.getChildByName ("Extract"))
        p.m_extractPercentage = e->getIntAttribute ("Percentage", p.m_extractPercentage);

    // A copy, because the tree being read is freed when the caller returns. GetToolPanelXml hands
    // the layout out from here.
    if (auto* e = xml.getChildByName ("ToolPanel"))
        gToolPanelXml = std::make_unique<juce::XmlElement> (*e);

    // the note-name kind indexes the name tables: a stored value past them reads as standard
    if (p.m_noteNameType < 0 || p.m_noteNameType > 2)
        p.m_noteNameType = 0;

    // Applied last, once the stored theme index and the other values are in the record.
    ApplyTheme (p);
}

// The mirror of ReadPrefsElement: a key or group changed here must change there too. It is not a
// plain read of its input, since it corrects negative font indexes in the record and empties
// gToolPanelXml.
std::unique_ptr<juce::XmlElement> CreatePrefsXml (TPreferences& p)
{
    auto xml = std::make_unique<juce::XmlElement> ("Prefs");
    xml->setAttribute ("Version", p.m_version);
    WriteFlag (*xml, "LargeTools", p.m_bLargeTools);
    xml->setAttribute ("Theme", p.m_themeIndex);
    xml->setAttribute ("DialogOpacity", juce::String (p.m_dialogOpacity));
    WriteFlag (*xml, "IsFullScreen", p.m_bIsFullScreen);
    WriteFlag (*xml, "PlayInFullScreen", p.m_bPlayInFullScreen);
    const auto& r = p.m_mainWindowBounds;
    // Position, then size, the order in which StringToRect takes them: "10 20 800 600" is a window
    // 800 wide and 600 high at 10, 20.
    xml->setAttribute ("MainWindowBounds", juce::String (r.getX()) + " " + juce::String (r.getY()) + " "
                                               + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()));
    WriteFlag (*xml, "ShowBorder", p.m_bShowBorder);
    WriteFlag (*xml, "ChordPanelFrames", p.m_bChordPanelFrames);
    SetXmlByteArray (*xml, "VoiceColors", p.m_voiceColors, 8);

    WriteFields (*xml->createNewChildElement ("AutoFlags"), p, kAutoFlags);

    auto* playback = xml->createNewChildElement ("Playback");
    WriteFields (*playback, p, kPlaybackBeforeSync);
    playback->setAttribute ("SyncDevice", p.m_syncDevice);
    WriteFields (*playback, p, kPlaybackAfterSync);
    WriteFlag (*playback, "ShowTimeCode", p.m_bShowTimeCode);
    WriteFlag (*playback, "ShowTempo", p.m_bShowTempo);
    // Left empty on purpose: ReadPrefsElement reads the two flags above only when it finds this
    // element.
    playback->createNewChildElement ("Transport");
    auto* metronome = playback->createNewChildElement ("Metronome");
    WriteFields (*metronome, p, kMetronomeFlags);
    metronome->setAttribute ("CountBars", p.m_countBars);
    for (int i = 0; i < 5; ++i)
        metronome->setAttribute (juce::String ("Accented") + kClickKeys[i], p.m_accentClick[i]);
    for (int i = 0; i < 5; ++i)
        metronome->setAttribute (juce::String ("Unaccented") + kClickKeys[i], p.m_normalClick[i]);
    auto* dynamics = playback->createNewChildElement ("Dynamics");
    for (int i = 0; i < kNumDynamics; ++i)
        dynamics->setAttribute (gDynamicKeys[i], p.m_dynamicVelocities[i]);

    auto* record = xml->createNewChildElement ("Record");
    WriteFields (*record, p, kRecord);
    auto* filter = record->createNewChildElement ("Filter");
    filter->setAttribute ("Type", p.m_filterType);
    for (int i = 0; i < kNumRecordFilters; ++i)
        WriteFlag (*filter, kFilterKeys[i], p.m_recordFilter[i]);

    auto* step = xml->createNewChildElement ("StepInput");
    const auto& o = gToolState;
    step->setAttribute ("StepDurationPct", o.m_stepDurationPct);
    step->setAttribute ("StepVelocity", o.m_stepVelocity);
    WriteFlag (*step, "StepVelocityAsPlayed", o.m_bStepVelocityAsPlayed);
    step->setAttribute ("StepTranspose", o.m_bStepTranspose);
    step->setAttribute ("StepStemDir", o.m_stepStemDir);
    WriteFlag (*step, "SplitStaves", o.m_bSplitStaves);
    WriteFlag (*step, "StepEnterTypedPitch", p.m_bStepEnterTypedPitch);

    auto* libraries = xml->createNewChildElement ("Libraries");
    WriteFlag (*libraries, "AutoSave", p.m_bAutoSaveLibraries);
    for (int i = 0; i < 4; ++i)
        libraries->setAttribute (kChordKindKeys[i], p.m_chordKindBytes[i]);

    auto* engraver = xml->createNewChildElement ("Engraver");
    for (int k = 1; k <= TEngraverSettings::kNumValues; ++k)
        engraver->setAttribute ("Setting-" + juce::String (k), p.m_engraver.GetValue (k));

    auto* fonts = xml->createNewChildElement ("FontNames");
    for (int i = 0; i < kNumFontKinds; ++i)
    {
        auto& font = p.m_fonts[i];
        // A font that was not found has index -1 and is stored under the name of font 0. When
        // reading finds that name at index 0 again, it puts the default text font in its place.
        if (font.index < 0)
            font.index = 0;
        const juce::String key (gFontKindKeys[i]);
        fonts->setAttribute (key, GetFontName (gFontNames, font.index));
        fonts->setAttribute (key + "-size", font.size);
        fonts->setAttribute (key + "-face", font.style);
    }

    auto* paths = xml->createNewChildElement ("PathNames");
    for (const auto& f : kPathNames)
        paths->setAttribute (f.key, p.*f.path);

    xml->createNewChildElement ("Extract")->setAttribute ("Percentage", p.m_extractPercentage);

    if (gToolPanelXml != nullptr)
    {
        // The tree gets a copy and the global is released, so a caller that still needs the layout
        // must save it first, as WritePrefsFile does.
        xml->addChildElement (new juce::XmlElement (*gToolPanelXml));
        gToolPanelXml.reset();
    }
    return xml;
}

// Builds a whole new element to replace the stored one, so anything that is to survive has to be
// added here, as the key bindings are.
void WritePrefsXml (TPreferences& prefs)
{
    if (gPrefsFile == nullptr)
        return;
    auto xml = CreatePrefsXml (prefs);
    WriteMetaKeys (*xml);
    // every binding, not only the changes from the defaults, so that the file is complete
    if (gCommandManager != nullptr)
        xml->addChildElement (gCommandManager->getKeyMappings()->createXml (false).release());
    else
    {
        // without a window (start-up stopped early) the stored bindings are kept
        auto stored = StoredXmlValue ("Prefs");
        CopyStoredChild (stored.get(), *xml, "KEYMAPPINGS");
    }
    gPrefsFile->setValue ("Prefs", xml.get());
}

// Writes the current state and leaves the file open, so it can be called while the program goes on
// running; SavePrefs is the closing form.
void WritePrefsFile()
{
    if (gPrefsFile == nullptr)
        return;
    gPrefsFile->setValue ("Language", gPrefs.m_language);
    juce::XmlElement recent ("RecentList");
    // Numbered from 1 with the latest file first, which is what the loop in LoadPrefs expects.
    for (int i = 0; i < gRecentFiles.getNumFiles(); ++i)
        recent.setAttribute ("RecentFile_" + juce::String (i + 1), gRecentFiles.getFile (i).getFullPathName());
    gPrefsFile->setValue ("RecentList", &recent);
    // writing hands the palette layout over to the file: the running program still reads it
    std::unique_ptr<juce::XmlElement> palettes;
    if (gToolPanelXml != nullptr)
        palettes = std::make_unique<juce::XmlElement> (*gToolPanelXml);
    WritePrefsXml (gPrefs);
    gToolPanelXml = std::move (palettes);
    gPrefsFile->saveIfNeeded();
}

// For quitting only: with the file closed, a later write returns without doing anything.
void SavePrefs()
{
    WritePrefsFile();
    gToolPanelXml.reset(); // handed to the file for good
    gPrefsFile.reset();
}

// On false the given element is untouched, so the caller can keep its default bindings. On true it
// holds a copy that does not depend on the file.
bool GetKeyMappingsXml (juce::XmlElement& element)
{
    if (gPrefsFile == nullptr)
        return false;
    auto stored = StoredXmlValue ("Prefs");
    auto* mappings = stored != nullptr ? stored->getChildByName ("KEYMAPPINGS") : nullptr;
    if (mappings == nullptr)
        return false;
    element = *mappings;
    return true;
}

// Drops the previous layout and returns an empty element for the caller to fill. The reference
// must not be kept across a write, which replaces the object behind it.
juce::XmlElement& SetToolPanelXml()
{
    gToolPanelXml = std::make_unique<juce::XmlElement> ("ToolPanel");
    return *gToolPanelXml;
}

// Gives out a copy, so changes made by the caller do not reach the stored layout. False, with the
// element untouched, when no layout was read or set, or after SavePrefs.
bool GetToolPanelXml (juce::XmlElement& element)
{
    if (gToolPanelXml == nullptr)
        return false;
    element = *gToolPanelXml;
    return true;
}

// Empty for English, for an index outside the table and for a language without a file: 2 gives
// "Italian.txt", 6 gives an empty string.
juce::String GetLanguageFileName (int index)
{
    return index > 0 && index < kNumLanguages && kLanguages[index].file != nullptr ? juce::String (kLanguages[index].file)
                                                                                   : juce::String();
}
