/*
 * Runs the preferences code against settings files on disk and checks the globals it fills:
 * gPrefs, gPrefsFile, gRecentFiles, the interface language and the name of a file set aside as
 * damaged. Most tests write a file, start the preferences as the program would, then compare
 * fields. Those that test saving call SavePrefs and either inspect the stored XML or clear the
 * globals and start again, which stands for a second run of the program. Since the state is
 * global, ResetGlobals must come before such a second start, or values left in memory could pass
 * for values read. The last groups cover translations, the move from an old folder layout and
 * files the framework's reader could not handle.
 */
#include "AppTestSupport.h"
#include <memory>
#include <cstring>
#include "TestPaths.h"
#include "platform/CModalSeam.h"

namespace
{
using PrefsTest = AppTestBase;

// Brings the preferences up in the order the tests rely on. Defaults go in before the load because
// an attribute absent from the file can leave its field untouched, as with the velocities that a
// Dynamics element does not name. The theme is applied before the load too, so a stored theme
// number that is unknown still finds a full set of colours in place.
void StartPrefs()
{
    // Opening already puts the stored language into effect, so the steps after it must not undo
    // that choice.
    OpenPrefsFile();
    TPreferences::SetDefaults (gPrefs);
    ApplyTheme (gPrefs);
    LoadPrefs();
}
} // namespace

TEST_F (PrefsTest, DefaultThemeColours)
{
    TPreferences::SetDefaults (gPrefs);
    ApplyTheme (gPrefs);
    // Alpha 0x99 is 153 of 255, or 60 percent. This colour takes its alpha from the dialog
    // opacity, while the others checked here are opaque.
    EXPECT_EQ (gPrefs.m_theme[0].getARGB(), 0x99505A6Bu);
    EXPECT_EQ (gPrefs.m_theme[3].getARGB(), 0xFF30ABD3u);
    EXPECT_EQ (gPrefs.m_theme[88].getARGB(), 0xFF4682B4u);
    EXPECT_EQ (gPrefs.m_theme[74].getARGB(), 0xFFCBCBCBu);
    EXPECT_EQ (gPrefs.m_theme[78].getARGB(), 0xFF9198A5u);
    // These slots must stay fully transparent zero, which differs from opaque black (0xFF000000).
    for (int unused : { 31, 37, 49, 55, 56 })
        EXPECT_EQ (gPrefs.m_theme[unused].getARGB(), 0u) << unused;
}

TEST_F (PrefsTest, UnknownThemeChangesOnlySharedColours)
{
    TPreferences::SetDefaults (gPrefs);
    // No theme has number 9. No theme was applied before this one, so a slot that is still 0
    // afterwards shows that ApplyTheme left it alone.
    gPrefs.m_themeIndex = 9;
    gPrefs.m_dialogOpacity = 1.5f;
    ApplyTheme (gPrefs);
    EXPECT_EQ (gPrefs.m_theme[3].getARGB(), 0u);          // no theme colours
    // Each channel of 0x4682B4 is divided by 1.4 and cut to a whole number: 70 gives 50 (0x32),
    // 130 gives 92 (0x5C), 180 gives 128 (0x80).
    EXPECT_EQ (gPrefs.m_theme[88].getARGB(), 0xFF325C80u); // shared: steel blue darkened
    EXPECT_EQ (gPrefs.m_theme[91].getARGB(), 0xFF244841u);
    EXPECT_EQ (gPrefs.m_theme[0].getARGB(), 0xFF000000u);  // colour 0 unset, made opaque

    // The opacity is still 1.5 here, so a valid theme shows the limit at work: the alpha of colour
    // 0 stops at 0xFF.
    gPrefs.m_themeIndex = 4;
    ApplyTheme (gPrefs);
    EXPECT_EQ (gPrefs.m_theme[0].getARGB(), 0xFF006400u); // opacity above 1: opaque
    EXPECT_EQ (gPrefs.m_theme[3].getARGB(), 0xFF008000u);
}

TEST_F (PrefsTest, DefaultsDependOnStartupFonts)
{
    // SetDefaults reads the startup fonts from globals, so this one is saved first and put back
    // once the defaults have been taken from it. The checks in between are EXPECT, not ASSERT, so
    // a failure still reaches the restore.
    const TFontInfo music = gDefaultMusicFont;
    gDefaultTextFont = { 3, 10, 0, 0 };
    gDefaultMusicFont = { 5, 18, 0, 0 };
    TPreferences::SetDefaults (gPrefs);
    EXPECT_EQ (gPrefs.m_fonts[kFontTablature].size, 7);
    EXPECT_EQ (gPrefs.m_fonts[kFontMeter], gDefaultMusicFont);
    gDefaultMusicFont = music;
    EXPECT_EQ (gPrefs.m_fonts[kFontMultiRest].style, 1);
    EXPECT_EQ (gPrefs.m_dynamicVelocities[5], 80);
    EXPECT_EQ (gPrefs.m_dynamicVelocities[15], 110);
    // Folders stay inside the test home.
    EXPECT_TRUE (juce::File (gPrefs.m_musicFolder).isAChildOf (m_home));
}

TEST_F (PrefsTest, ReadsStoredValuesOverDefaults)
{
    // Each attribute tests one reading rule. Eight zero voice colours count as unset and give the
    // defaults. The bounds accept mixed separators, and the missing fourth number becomes 0. A
    // font size of 0 is replaced by the default 12. The Dynamics element names only mf, which is
    // entry 5, so entry 4 keeps its default of 70.
    WritePrefsFile ("<Prefs Version=\"1284\" Theme=\"9\" VoiceColors=\"0,0,0,0,0,0,0,0\" MainWindowBounds=\"10;20 300,\">"
                    "<Playback SyncDevice=\"Port 1\"><Dynamics mf=\"77\"/></Playback>"
                    "<Record Staccato=\"1\" Tenuto=\"1\"/>"
                    "<FontNames BarText-size=\"0\"/>"
                    "<Extract Percentage=\"85\"/></Prefs>");
    StartPrefs();
    EXPECT_EQ (gPrefs.m_dynamicVelocities[5], 77);
    EXPECT_EQ (gPrefs.m_dynamicVelocities[4], 70);
    EXPECT_EQ (0, std::memcmp (gPrefs.m_voiceColors, kDefaultVoiceColors, 8));
    EXPECT_EQ (gPrefs.m_themeIndex, 9);
    EXPECT_EQ (gPrefs.m_mainWindowBounds, juce::Rectangle<int> (10, 20, 300, 0));
    EXPECT_TRUE (gPrefs.m_bRecStaccato);
    EXPECT_TRUE (gPrefs.m_bRecTenuto);
    EXPECT_EQ (gPrefs.m_fonts[kFontBarText].size, 12);
    EXPECT_EQ (gPrefs.m_extractPercentage, 85);
    EXPECT_EQ (gPrefs.m_syncDevice, "Port 1");
    EXPECT_TRUE (gPrefs.m_bIsFullScreen); // absent: true
    EXPECT_TRUE (gPrefs.m_bShowBorder);
    // Theme 9 is kept as read: theme 0's colours stay, the shared ones are set again.
    EXPECT_EQ (gPrefs.m_theme[3].getARGB(), 0xFF30ABD3u);
    // Theme 0 had set this colour to 0xFF4682B4 before the load; the darker value shows that the
    // theme is applied again after the stored number is read.
    EXPECT_EQ (gPrefs.m_theme[88].getARGB(), 0xFF325C80u);
}

TEST_F (PrefsTest, MissingPlaybackKeepsItsFields)
{
    // Metronome and Dynamics sit directly under Prefs instead of inside Playback, so their values
    // must be ignored: the count stays 1, not 4, and the velocity stays 80, not 1.
    WritePrefsFile ("<Prefs><Metronome CountBars=\"4\"/><Dynamics mf=\"1\"/><Transport/></Prefs>");
    TPreferences::SetDefaults (gPrefs);
    // Set after the defaults and before the load, which is why StartPrefs is not used: it would
    // overwrite this value. Version behaves differently from these fields, as its absence writes a
    // 0.
    gPrefs.m_bShowTempo = 1;
    OpenPrefsFile();
    LoadPrefs();
    EXPECT_EQ (gPrefs.m_countBars, 1);
    EXPECT_EQ (gPrefs.m_dynamicVelocities[5], 80);
    EXPECT_TRUE (gPrefs.m_bShowTempo);
    EXPECT_EQ (gPrefs.m_version, 0); // "Version" absent reads as 0
}

TEST_F (PrefsTest, BadValuesAreRepairedOrIgnored)
{
    // The second argument holds entries stored beside Prefs, not inside it. Language 42 and note
    // name type 7 are out of range and become 0. The relative recent path is dropped, so the
    // absolute one moves up to index 0.
    WritePrefsFile ("<Prefs VoiceColors=\"1,2,300,250\"><Playback NoteNameType=\"7\"/></Prefs>",
                    "<VALUE name=\"RecentList\"><RecentList RecentFile_1=\"relative/score.kstx\" RecentFile_2=\"/abs/b.kstx\"/></VALUE>"
                    "<VALUE name=\"Language\" val=\"42\"/>");
    StartPrefs();
    // 300 reads as 44 (byte); 250 is outside the palette and gets its voice's default.
    EXPECT_EQ (gPrefs.m_voiceColors[0], 1);
    EXPECT_EQ (gPrefs.m_voiceColors[3], kDefaultVoiceColors[3]);
    EXPECT_EQ (gPrefs.m_language, 0);
    EXPECT_EQ (gPrefs.m_noteNameType, 0);
    ASSERT_EQ (gRecentFiles.getNumFiles(), 1);
    EXPECT_EQ (gRecentFiles.getFile (0).getFullPathName(), "/abs/b.kstx");
}

TEST_F (PrefsTest, WriteThenReadRoundTrip)
{
    // The values set below differ from the defaults, since a field left at its default would pass
    // even if it were never written.
    StartPrefs();
    gPrefs.m_extractPercentage = 70;
    gPrefs.m_dialogOpacity = 0.75f;
    gPrefs.m_bRecStaccato = 1;
    gPrefs.m_bShowTimeCode = 1;
    gPrefs.m_syncDevice = "Synth";
    gPrefs.m_engraver.barsPerLine = 7;
    gPrefs.m_recordFilter[13] = 1;
    gPrefs.m_language = 3;
    gToolPanelXml = std::make_unique<juce::XmlElement> ("ToolPanel");
    gToolPanelXml->setAttribute ("page", 2);
    SavePrefs();
    EXPECT_EQ (gToolPanelXml, nullptr); // handed to the file

    // Copied before ResetGlobals, because the engraver settings are later compared with what was
    // saved.
    const TPreferences written = gPrefs;
    ResetGlobals();
    StartPrefs();
    EXPECT_EQ (gPrefs.m_extractPercentage, 70);
    EXPECT_FLOAT_EQ (gPrefs.m_dialogOpacity, 0.75f);
    // 0.75 of 255 is 191.25, cut to 191, so the colours were rebuilt after the stored opacity was
    // read.
    EXPECT_EQ (gPrefs.m_theme[0].getAlpha(), 191);
    EXPECT_TRUE (gPrefs.m_bRecStaccato);
    EXPECT_TRUE (gPrefs.m_bShowTimeCode);
    EXPECT_EQ (gPrefs.m_syncDevice, "Synth");
    EXPECT_EQ (gPrefs.m_recordFilter[13], 1);
    EXPECT_EQ (gPrefs.m_language, 3);
    // Compares the whole struct, but only barsPerLine was changed above. A new engraver field
    // needs its own changed value here before this line can show that it is stored.
    EXPECT_EQ (0, std::memcmp (&gPrefs.m_engraver, &written.m_engraver, sizeof (TEngraverSettings)));
    juce::XmlElement panel ("x");
    ASSERT_TRUE (GetToolPanelXml (panel));
    EXPECT_EQ (panel.getIntAttribute ("page"), 2);
}

TEST_F (PrefsTest, TwelveRecentFilesKeepTenMostRecentFirst)
{
    StartPrefs();
    // Each added file goes to the front, so after twelve the order is 12 down to 1, and keeping
    // ten drops score2 and score1. The files are not created on disk, so entries must survive
    // without them.
    for (int i = 1; i <= 12; ++i)
        gRecentFiles.addFile (m_home.getChildFile ("score" + juce::String (i) + ".kstx"));
    SavePrefs();

    auto stored = ReadBack()->getXmlValue ("RecentList");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumAttributes(), 10);
    // Stored names count from 1 while the list counts from 0: RecentFile_1 is getFile (0).
    EXPECT_EQ (stored->getStringAttribute ("RecentFile_1"), m_home.getChildFile ("score12.kstx").getFullPathName());
    EXPECT_EQ (stored->getStringAttribute ("RecentFile_10"), m_home.getChildFile ("score3.kstx").getFullPathName());

    ResetGlobals();
    StartPrefs();
    ASSERT_EQ (gRecentFiles.getNumFiles(), 10);
    EXPECT_EQ (gRecentFiles.getFile (0), m_home.getChildFile ("score12.kstx"));
    EXPECT_EQ (gRecentFiles.getFile (9), m_home.getChildFile ("score3.kstx"));
}

TEST_F (PrefsTest, UnreadableFileGivesDefaultsAndIsSetAside)
{
    ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
    // The text breaks off inside a tag. Theme 3 is legible in it, but nothing is salvaged from a
    // file that does not parse, so the theme stays 0.
    const juce::String garbage = "<PROPERTIES><VALUE name=\"Prefs\"><Prefs Theme=\"3\"";
    ASSERT_TRUE (PrefsFilePath().replaceWithText (garbage));
    StartPrefs();
    ASSERT_NE (gPrefsFile, nullptr);
    EXPECT_EQ (gPrefs.m_themeIndex, 0);
    EXPECT_EQ (gPrefs.m_theme[3].getARGB(), 0xFF30ABD3u);
    const auto aside = gSetAsidePrefsFile;
    EXPECT_EQ (aside.loadFileAsString(), garbage);
    // Saving must create a new file at the usual path and leave the set-aside copy byte for byte
    // as it was.
    SavePrefs();
    EXPECT_EQ (aside.loadFileAsString(), garbage);
    EXPECT_TRUE (PrefsFilePath().loadFileAsString().contains ("<PROPERTIES>"));
}

TEST_F (PrefsTest, KeyMappingsAndMetaKeysSurviveAWrite)
{
    WritePrefsFile ("<Prefs><KEYMAPPINGS basedOnDefaults=\"0\"><MAPPING commandId=\"2001\" key=\"ctrl + N\"/></KEYMAPPINGS>"
                    "<MetaKeys a=\"1\"/></Prefs>");
    StartPrefs();
    SavePrefs();
    auto prefs = ReadBack()->getXmlValue ("Prefs");
    ASSERT_NE (prefs, nullptr);
    ASSERT_NE (prefs->getChildByName ("KEYMAPPINGS"), nullptr);
    EXPECT_NE (prefs->getChildByName ("MetaKeys"), nullptr);
    // The input has no Extract element, so saving adds it. The fallback of -1 tells a stored 0
    // from a missing attribute.
    EXPECT_EQ (prefs->getChildByName ("Extract")->getIntAttribute ("Percentage", -1), 0);
    // Opened again so that the mappings come from the file just written.
    OpenPrefsFile();
    juce::XmlElement mappings ("x");
    ASSERT_TRUE (GetKeyMappingsXml (mappings));
    EXPECT_EQ (mappings.getChildElement (0)->getStringAttribute ("key"), "ctrl + N");
}

// ---------------------------------------------------------------- languages

TEST_F (PrefsTest, StoredLanguageSelectsItsTranslations)
{
    struct Case
    {
        // A stored value of -1 means that no Language entry is written to the file at all.
        int stored;
        int language;             // in effect
        const char* initializing; // "Initializing" translated
        const char* uiFont;
    };
    const Case cases[] = {
        { -1, 0, "Initializing", "Arial" }, // nothing stored: English
        { 1, 1, "Initialisation", "Arial" },
        { 5, 5, "\xe6\xad\xa3\xe5\x9c\xa8\xe5\x88\x9d\xe5\xa7\x8b\xe5\x8c\x96", "STHeiti" },
        { 6, 0, "Initializing", "Arial" }, // Chinese-Traditional falls back to English
        { 8, 8, "Inicializando", "Arial" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        ResetGlobals();
        WritePrefsFile ("<Prefs/>", c.stored < 0 ? juce::String() : "<VALUE name=\"Language\" val=\"" + juce::String (c.stored) + "\"/>");
        // Opening alone must select the language, the translations and the interface font;
        // LoadPrefs is not called. The expected texts are UTF-8 bytes, hence the explicit
        // conversion in the comparison.
        OpenPrefsFile();
        EXPECT_EQ (gUILanguage, c.language);
        EXPECT_EQ (TRANS ("Initializing"), juce::String (juce::CharPointer_UTF8 (c.initializing)));
        EXPECT_EQ (gUIFontName, c.uiFont);
    }
}

TEST_F (PrefsTest, LanguageChoiceSurvivesDefaultsAndIsWrittenBack)
{
    // The language is read when the file is opened, and SetDefaults runs after that. If the
    // defaults reset it for good, the save would write 0 over the user's 3.
    WritePrefsFile ("<Prefs/>", "<VALUE name=\"Language\" val=\"3\"/>");
    StartPrefs();
    EXPECT_EQ (gPrefs.m_language, 3);
    EXPECT_EQ (gVersionText, "Version 5.5.2");
    SavePrefs();
    EXPECT_EQ (ReadBack()->getIntValue ("Language", -1), 3);
}

TEST_F (PrefsTest, TranslationFilesHaveTheirHeaders)
{
    const auto folder = juce::File (KESTRUNE_RESOURCES_BUILD_DIR).getChildFile ("Languages");
    // Starts at 1 because language 0 is English, the language of the keys themselves. Numbers
    // without a translation file give an empty name and are skipped.
    for (int i = 1; i < kNumLanguages; ++i)
    {
        const auto name = GetLanguageFileName (i);
        if (name.isEmpty())
            continue;
        SCOPED_TRACE (name);
        juce::LocalisedStrings strings (folder.getChildFile (name), false);
        EXPECT_EQ (strings.getLanguageName(), name.upToLastOccurrenceOf (".", false, false));
        EXPECT_FALSE (strings.getCountryCodes().isEmpty());
        // translate returns the key itself when it finds no entry, so a different result proves
        // that the file contains this text.
        EXPECT_NE (strings.translate ("Could not find the Ferunel music font"), "Could not find the Ferunel music font");
    }
    EXPECT_EQ (GetLanguageFileName (12), juce::String());
}

// ---------------------------------------------------------------- old folder layout

TEST_F (PrefsTest, OldLayoutIsMovedAndThenDeleted)
{
    // The old layout has the maker's folder nested inside itself; the move lifts its contents up
    // one level. Libraries exists only in the old place and must be carried over, while the
    // settings file exists in both, so the one already in the new place wins.
    const auto maker = m_home.getChildFile (".config/Tellwick");
    const auto old = maker.getChildFile ("Tellwick");
    ASSERT_TRUE (old.getChildFile ("Kestrune 5/Libraries").createDirectory().wasOk());
    ASSERT_TRUE (maker.getChildFile ("Kestrune 5").createDirectory().wasOk());
    ASSERT_TRUE (old.getChildFile ("Kestrune 5/Libraries/User.xml").replaceWithText ("<User/>"));
    ASSERT_TRUE (old.getChildFile ("Kestrune 5/Preferences.settings").replaceWithText ("old"));
    ASSERT_TRUE (maker.getChildFile ("Kestrune 5/Preferences.settings").replaceWithText ("new"));

    MoveOldSupportFolder();
    EXPECT_FALSE (old.exists());
    EXPECT_EQ (maker.getChildFile ("Kestrune 5/Libraries/User.xml").loadFileAsString(), "<User/>");
    EXPECT_EQ (maker.getChildFile ("Kestrune 5/Preferences.settings").loadFileAsString(), "new"); // newer file kept
}

TEST_F (PrefsTest, OldLayoutStaysWhenTheCopyFails)
{
    const auto maker = m_home.getChildFile (".config/Tellwick");
    const auto old = maker.getChildFile ("Tellwick");
    ASSERT_TRUE (old.getChildFile ("Kestrune 5/Libraries").createDirectory().wasOk());
    ASSERT_TRUE (old.getChildFile ("Kestrune 5/Libraries/User.xml").replaceWithText ("<User/>"));
    // A file where the copy needs a folder.
    ASSERT_TRUE (maker.getChildFile ("Kestrune 5").replaceWithText ("in the way"));

    // The copy cannot create its folder where a file of that name stands. The old folder may be
    // deleted only after a complete copy, otherwise the user's library would be lost.
    MoveOldSupportFolder();
    EXPECT_TRUE (old.getChildFile ("Kestrune 5/Libraries/User.xml").existsAsFile());
}

// Preferences files that once crashed or hung the start-up inside the framework's settings
// reader (kept in tests/fixtures/fuzz-findings): each is set aside under a dated name, the
// defaults stay, the user is told once and a new file is written at quit.
TEST_F (PrefsTest, DamagedFilesFoundByFuzzingAreSetAside)
{
    for (const char* name : { "null-attribute-name.settings", "binary-in-quoted-value-hang.settings",
                              "prefs-utf8-tail.settings", "prefs-ampersand-in-tag.settings", "prefs-hang-1.settings",
                              // 100,000 attributes on one element: once 37 s at every start
                              "settings-attributes-hang-1.settings" })
    {
        SCOPED_TRACE (name);
        ResetGlobals();
        const auto finding = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name);
        // Empties the folder on every pass, so the set-aside file and the new settings file of the
        // previous case cannot affect this one.
        ASSERT_TRUE (SupportFolder().deleteRecursively());
        ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
        ASSERT_TRUE (finding.copyFileTo (PrefsFilePath()));
        StartPrefs();
        ASSERT_NE (gPrefsFile, nullptr);
        EXPECT_EQ (gPrefs.m_themeIndex, 0);
        const auto aside = gSetAsidePrefsFile;
        EXPECT_EQ (aside.getParentDirectory(), SupportFolder());
        EXPECT_TRUE (aside.getFileName().startsWith ("Preferences.settings.damaged-"
                                                     + juce::Time::getCurrentTime().formatted ("%Y-%m-%d")))
            << aside.getFileName();
        EXPECT_TRUE (aside.hasIdenticalContentTo (finding));
        // The damaged file was moved, not copied, and nothing takes its place until SavePrefs
        // runs.
        EXPECT_FALSE (PrefsFilePath().exists());
        {
            // Answers the message from a script so that no dialog waits for a user. The report is
            // called twice, and one log entry shows that the second call stays silent.
            CScopedModalScript answer ([] (const TModalRequest&) { return TModalAnswer {}; });
            ReportSetAsidePrefsFile();
            ReportSetAsidePrefsFile();
            ASSERT_EQ (CModalSeam::GetLog().size(), 1u);
            EXPECT_TRUE (CModalSeam::GetLog()[0].message.contains (aside.getFullPathName()));
        }
        // A value other than the default proves that the next start reads the new file. That start
        // must also set nothing aside, so the damage does not return.
        gPrefs.m_themeIndex = 3;
        SavePrefs();
        ResetGlobals();
        StartPrefs();
        EXPECT_EQ (gSetAsidePrefsFile, juce::File());
        EXPECT_EQ (gPrefs.m_themeIndex, 3);
    }
}

// A well-formed file the framework's own parser never finished (an instruction before text)
// is read: it holds no values, so the defaults stay.
TEST_F (PrefsTest, WellFormedFileTheFrameworkHungOnIsRead)
{
    const auto finding = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings/xml-pi-before-text-hang.settings");
    ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
    ASSERT_TRUE (finding.copyFileTo (PrefsFilePath()));
    StartPrefs();
    ASSERT_NE (gPrefsFile, nullptr);
    // The theme alone cannot tell a file that was read from one that was rejected, as both leave
    // 0. The empty set-aside name makes the difference.
    EXPECT_EQ (gSetAsidePrefsFile, juce::File());
    EXPECT_EQ (gPrefs.m_themeIndex, 0);
}

// The framework's object reads the file itself: it reads what its own writer made of the tree
// the program's reader built, and a file the program wrote is left as it is.
TEST_F (PrefsTest, SettingsFileIsReadThroughTheProgramsReader)
{
    ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
    ASSERT_TRUE (PrefsFilePath().replaceWithText ("<?xml version=\"1.0\"?>\n<!-- hand-edited -->\n<PROPERTIES>\n"
                                                  "  <VALUE name=\"Language\" val=\"0\"/>\n"
                                                  "  <VALUE name=\"Prefs\"><Prefs Theme=\"4\"/></VALUE>\n</PROPERTIES>\n"));
    StartPrefs();
    ASSERT_NE (gPrefsFile, nullptr);
    EXPECT_EQ (gPrefs.m_themeIndex, 4);
    // The hand-written comment is gone because the file was written again from the parsed tree, in
    // which only the values were kept.
    const auto rewritten = PrefsFilePath().loadFileAsString();
    EXPECT_FALSE (rewritten.contains ("hand-edited"));
    // The settings object may save when it is destroyed, so it is released before the modification
    // time is taken. The second opening then has to leave both the text and the time unchanged.
    gPrefsFile.reset();
    const auto written = PrefsFilePath().getLastModificationTime();
    ASSERT_NE (OpenSettingsFile (PrefsFilePath(), SettingsFileOptions()), nullptr);
    EXPECT_EQ (PrefsFilePath().loadFileAsString(), rewritten);
    EXPECT_EQ (PrefsFilePath().getLastModificationTime(), written);
}
