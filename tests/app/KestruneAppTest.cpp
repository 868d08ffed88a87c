/*
 * Runs the real application object through start, opening of scores, open requests and quit, and
 * checks the globals, the modal log and the preferences file it leaves. The fixture stands in for
 * the typeface list and the framework's quit, and a script answers the alerts and dialogs, so
 * nothing waits for a user. Files lie below m_home, and a preferences file has to be written
 * before initialise, which reads it. A restart within a test is shutdown, destruction of the
 * application, ResetGlobals, then a new TestApp, in that order.
 */
#include "AppTestSupport.h"
#include <algorithm>
#include <vector>
#include <memory>
#include "app/Helpers.h"
#include "app/KestruneApp.h"
#include "libraries/CSoundMaps.h"
#include "controls/CRedPlayLine.h"
#include "formats/KstxFile.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CSymbolPanel.h"
#include "platform/CInstanceLock.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "views/CMainWindow.h"
#include "views/ContentComp.h"

namespace
{
// The application with the machine's typeface list and the framework's quit stood in for.
class TestApp : public KestruneApp
{
public:
    // Read when the application loads its typeface names, so a test must change it before
    // initialise.
    bool musicFontInstalled = true;
    int quitCalls = 0;

protected:
    void LoadInstalledFontNames (juce::StringArray& names) override
    {
        KestruneApp::LoadInstalledFontNames (names);
        // Taken out first so that the flag alone decides: a machine that has the font gets it
        // neither twice nor when the test wants it missing.
        names.removeString ("FerunelU");
        if (musicFontInstalled)
            names.add ("FerunelU");
    }
    // Counts the request and lets the test go on, so the application object is still there to be
    // examined and shut down after a quit.
    void QuitFramework() override { ++quitCalls; }
};

// Never meant to build anything: the framework takes a non-null createInstance as the sign of a
// standalone application, and the fixture makes the object itself.
juce::JUCEApplicationBase* NoInstance() { return nullptr; }

class AppTest : public AppTestBase
{
protected:
    void SetUp() override
    {
        AppTestBase::SetUp();
        // The framework's own start sets this; the application base expects it.
        juce::JUCEApplicationBase::createInstance = &NoInstance;
        // alerts and dialogs are answered "cancel" and counted
        m_script = std::make_unique<CScopedModalScript> ([] (const TModalRequest&) { return TModalAnswer {}; });
        // Comes last because the application base checks createInstance in its constructor. The
        // test calls initialise itself, after any setup of its own.
        m_app = std::make_unique<TestApp>();
    }

    void TearDown() override
    {
        // Some tests shut the application down and reset the pointer themselves; the check keeps
        // shutdown from running a second time.
        if (m_app != nullptr)
        {
            m_app->shutdown();
            m_app.reset();
        }
        juce::JUCEApplicationBase::createInstance = nullptr;
        AppTestBase::TearDown();
        // Released after the shutdown and the base's teardown, so a dialog raised on the way out
        // still gets an answer.
        m_script.reset();
    }

    // Runs of the new-score dialog seen so far.
    static int NewScoreDialogs()
    {
        int n = 0;
        // The title alone would not do, since the log holds message boxes as well as dialogs.
        for (const auto& r : CModalSeam::GetLog())
            n += r.kind == TModalRequest::kDialog && r.title == "New Score" ? 1 : 0;
        return n;
    }

    // The files of the open scores, in opening order.
    static std::vector<juce::File> OpenFiles()
    {
        std::vector<juce::File> files;
        for (int i = 0; i < gDocManager.GetNumScores(); ++i)
            files.push_back (gDocManager.GetScore (i)->GetFile());
        return files;
    }

    // The smallest score document.
    juce::File MakeScore (const juce::String& name) const
    {
        auto f = m_home.getChildFile (name);
        // minVersion is what decides whether the program accepts a score: 5.0 opens, while the
        // same document with 6.0 is refused in a test below.
        const auto root = juce::parseXML ("<Score version=\"5.82\" minVersion=\"5.0\"/>");
        const auto data = KstxFile::Compress (*root);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return the file.
        EXPECT_TRUE (f.replaceWithData (data.getData(), data.getSize()));
        return f;
    }

    std::unique_ptr<CScopedModalScript> m_script;
    std::unique_ptr<TestApp> m_app;
};

// Score names such as "score 1.kstx" contain a space; the quotes keep each path one argument on a
// joined command line.
juce::String Quoted (const juce::File& f) { return f.getFullPathName().quoted(); }
} // namespace

TEST_F (AppTest, FirstStartThenQuitWritesDefaults)
{
    m_app->initialise ({});
    ASSERT_NE (gMainWindow, nullptr);
    EXPECT_EQ (gMainWindow->getName(), "Kestrune 5");
    EXPECT_EQ (m_app->getApplicationVersion(), "5.5.2");
    EXPECT_NE (gScratchBuffer, nullptr);
    ASSERT_NE (gRedPlayLine, nullptr) << "the play line exists before any score is played";
    EXPECT_FALSE (gRedPlayLine->isVisible());
    EXPECT_FALSE (PrefsFilePath().exists()); // nothing written before quit
    // the shipped "General MIDI" document is put into the support folder and loaded
    EXPECT_TRUE (GetSoundMapsFolder().getChildFile ("General MIDI.xml").existsAsFile());
    EXPECT_EQ (gSoundMaps.GetLibraryName (0, 0), "General MIDI");
    EXPECT_TRUE (gSoundMaps.FindInstrument (1, 0, "Violin", nullptr));

    // Moved away from its starting place so that the stored bounds can only come from the window
    // at quit. They are read back from the window, which may adjust what it is given.
    gMainWindow->setBounds (40, 50, 1300, 740);
    const auto bounds = gMainWindow->getBounds();
    m_app->systemRequestedQuit();
    EXPECT_EQ (m_app->quitCalls, 1);
    ASSERT_TRUE (PrefsFilePath().existsAsFile());

    auto file = ReadBack();
    // The fallback -1 differs from the expected 0, so a missing entry fails instead of passing as
    // the default language.
    EXPECT_EQ (file->getIntValue ("Language", -1), 0);
    auto recent = file->getXmlValue ("RecentList");
    ASSERT_NE (recent, nullptr);
    EXPECT_EQ (recent->getNumAttributes(), 0);

    auto prefs = file->getXmlValue ("Prefs");
    ASSERT_NE (prefs, nullptr);
    EXPECT_EQ (prefs->getIntAttribute ("Version"), 1284);
    EXPECT_EQ (prefs->getStringAttribute ("VoiceColors"), "0,5,60,66,85,95,6,72");
    EXPECT_EQ (prefs->getStringAttribute ("MainWindowBounds"),
               juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " " + juce::String (bounds.getWidth())
                   + " " + juce::String (bounds.getHeight()));
    auto* flags = prefs->getChildByName ("AutoFlags");
    ASSERT_NE (flags, nullptr);
    for (const char* key : { "Beam", "Save", "SaveMinutes", "NewDialog" })
        EXPECT_EQ (flags->getStringAttribute (key), "1") << key;

    auto* engraver = prefs->getChildByName ("Engraver");
    ASSERT_NE (engraver, nullptr);
    TEngraverSettings defaults;
    defaults.SetDefaults();
    // The attributes are numbered from 1 up to and including kNumValues. The fallback -9999 makes
    // a missing one stand out from a setting whose default is 0.
    for (int k = 1; k <= TEngraverSettings::kNumValues; ++k)
        EXPECT_EQ (engraver->getIntAttribute ("Setting-" + juce::String (k), -9999), defaults.GetValue (k)) << k;

    auto* playback = prefs->getChildByName ("Playback");
    ASSERT_NE (playback, nullptr);
    auto* dynamics = playback->getChildByName ("Dynamics");
    ASSERT_NE (dynamics, nullptr);
    // The first ten rise in steps of 10 from 30 to 120; the remaining six all start at 110.
    const int expected[kNumDynamics] = { 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 110, 110, 110, 110, 110, 110 };
    for (int i = 0; i < kNumDynamics; ++i)
        EXPECT_EQ (dynamics->getIntAttribute (gDynamicKeys[i], -1), expected[i]) << gDynamicKeys[i];
    EXPECT_NE (playback->getChildByName ("Transport"), nullptr);
    EXPECT_EQ (prefs->getChildByName ("Extract")->getIntAttribute ("Percentage", -1), 0);
}

TEST_F (AppTest, MusicFontMissingShowsBoxAndQuitsWithoutWriting)
{
    m_app->musicFontInstalled = false;
    // The box gets a real button as its answer here, not the empty answer that the fixture's
    // script gives.
    CScopedModalScript script ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    m_app->initialise ({});
    const auto& log = CModalSeam::GetLog();
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].kind, TModalRequest::kMessageBox);
    EXPECT_EQ (log[0].title, "Could not find the Ferunel music font");
    EXPECT_TRUE (log[0].message.isEmpty());
    EXPECT_EQ (m_app->quitCalls, 1);
    // The start has to stop before the window and the scratch buffer are made; a later part of the
    // program must not assume them after this early quit.
    EXPECT_EQ (gMainWindow, nullptr);
    EXPECT_EQ (gScratchBuffer, nullptr);

    // Shut down here and not in TearDown, so that the check for the preferences file also covers
    // what shutdown might write.
    m_app->shutdown();
    m_app.reset();
    EXPECT_FALSE (PrefsFilePath().exists());
}

TEST_F (AppTest, TheOneCopyLockIsPerUser)
{
    // not the framework's lock, which is one file in a folder shared by every user
    EXPECT_TRUE (m_app->moreThanOneInstanceAllowed());
    const juce::File mine = SupportFolder().getChildFile ("Instance.lock");
    {
        // a copy of the program runs for this user: a second one quits before it reads anything
        CInstanceLock running;
        // Taken before initialise, so the application finds its own user's lock file already held,
        // as it would beside a running copy.
        ASSERT_TRUE (running.Acquire (mine));
        ASSERT_TRUE (running.IsHeld());
        m_app->initialise ({});
        EXPECT_EQ (m_app->quitCalls, 1);
        EXPECT_EQ (gMainWindow, nullptr);
        m_app->shutdown();
        m_app.reset();
        EXPECT_FALSE (PrefsFilePath().exists());
    }

    // The second start is to behave like a fresh process, so the globals left by the first one are
    // cleared before the new application is made.
    ResetGlobals();
    m_app = std::make_unique<TestApp>();
    CInstanceLock otherUser;
    // The same file name below another home folder: only the folder tells the two users' locks
    // apart.
    ASSERT_TRUE (otherUser.Acquire (m_home.getChildFile ("other/.config/Tellwick/Kestrune 5/Instance.lock")));
    ASSERT_TRUE (otherUser.IsHeld());
    m_app->initialise ({});
    EXPECT_EQ (m_app->quitCalls, 0) << "another user's copy does not stop this one";
    EXPECT_NE (gMainWindow, nullptr);
    CInstanceLock second;
    // The lock taken in the block above ended with that block, so only the running application can
    // be the holder that makes this fail.
    EXPECT_FALSE (second.Acquire (mine)) << "the program holds its user's lock while it runs";
}

// A damaged preferences file is kept aside under a dated name; the program runs on the defaults
// and writes a readable file at quit.
TEST_F (AppTest, UnreadablePrefsFileIsSetAsideAndTheDefaultsWrittenAtQuit)
{
    ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
    ASSERT_TRUE (PrefsFilePath().replaceWithText ("not a settings file"));
    m_app->initialise ({});
    // The sixth default velocity, 80, as in the list checked after a first start.
    EXPECT_EQ (gPrefs.m_dynamicVelocities[5], 80);
    m_app->systemRequestedQuit();
    EXPECT_EQ (m_app->quitCalls, 1);
    // The end of the name changes with the date, hence the wildcard. Exactly one match also shows
    // that the file was not set aside again at quit.
    const auto aside = PrefsFilePath().getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                             PrefsFilePath().getFileName() + ".damaged-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), "not a settings file");
    EXPECT_NE (PrefsFilePath().loadFileAsString(), "not a settings file");
}

TEST_F (AppTest, SixScoresOnTheCommandLineOpenFour)
{
    juce::StringArray paths;
    for (int i = 1; i <= 6; ++i)
        paths.add (Quoted (MakeScore ("score " + juce::String (i) + ".kstx")));
    // Placed between the first and second score, so it also shows that a missing file takes none
    // of the four places and does not stop the files after it.
    paths.insert (1, Quoted (m_home.getChildFile ("missing.kstx"))); // skipped silently
    m_app->initialise (paths.joinIntoString (" "));

    const auto opens = OpenFiles();
    ASSERT_EQ (opens.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (opens[(size_t) i], m_home.getChildFile ("score " + juce::String (i + 1) + ".kstx"));
        // The newest file comes first in the recent list: score 4 stands at 0 and score 1, opened
        // first, at 3.
        EXPECT_EQ (gRecentFiles.getFile (3 - i), opens[(size_t) i]);
    }
    EXPECT_EQ (gMainWindow->getName(), "Kestrune 5 - [score 4]");
    // Gives the timer for the new-score dialog time to fire, since the count would be 0 right
    // after the start in any case.
    Pump (250);
    EXPECT_EQ (NewScoreDialogs(), 0); // a score is open
}

// The scores named on the command line are read while the splash waits: one that cannot be
// opened is still reported when its turn to open comes, as one opened later is.
TEST_F (AppTest, CommandLineScoresThatCannotBeOpenedAreReportedInTheirTurn)
{
    const auto damaged = m_home.getChildFile ("damaged.kstx");
    ASSERT_TRUE (damaged.replaceWithText ("no zlib stream"));
    const auto later = m_home.getChildFile ("later.kstx");
    // The version attribute equals that of MakeScore; only minVersion differs, and 6.0 lies above
    // the program's 5.5.2, so it alone causes the refusal.
    const auto data = KstxFile::Compress (*juce::parseXML ("<Score version=\"5.82\" minVersion=\"6.0\"/>"));
    ASSERT_TRUE (later.replaceWithData (data.getData(), data.getSize()));
    const auto good = MakeScore ("good.kstx");
    m_app->initialise (Quoted (damaged) + " " + Quoted (later) + " " + Quoted (good));

    // The good score comes last on the command line, so it opens only if the two failures before
    // it do not end the opening.
    EXPECT_EQ (OpenFiles(), std::vector<juce::File> { good });
    std::vector<juce::String> alerts;
    for (const auto& r : CModalSeam::GetLog())
        if (r.kind == TModalRequest::kMessageBox)
            alerts.push_back (r.title + "|" + r.message);
    const std::vector<juce::String> expected {
        "File Open Error|Unknown file type",
        "File Open Error|This score was created with a later version than the program you have.\n"
        "You need to update your program to the later version to read this score."
    };
    // The order counts as well as the texts: the damaged file was named first and must be reported
    // first.
    EXPECT_EQ (alerts, expected);
}

TEST_F (AppTest, NothingOpenedRunsFileNewOnceAfterTheTimer)
{
    m_app->initialise ({});
    // The dialog must not run inside initialise; it waits for the message loop that Pump runs.
    EXPECT_EQ (NewScoreDialogs(), 0);
    // Polls in steps of 50 ms for up to 3 seconds, so a slow machine passes and a fast one does
    // not wait. The further 250 ms afterwards would reveal a second run.
    for (int waited = 0; waited < 3000 && NewScoreDialogs() == 0; waited += 50)
        Pump (50);
    EXPECT_EQ (NewScoreDialogs(), 1);
    Pump (250);
    EXPECT_EQ (NewScoreDialogs(), 1); // the timer never restarts
}

TEST_F (AppTest, NewDialogOptionOffOpensNothing)
{
    WritePrefsFile ("<Prefs><AutoFlags NewDialog=\"0\"/></Prefs>");
    m_app->initialise ({});
    Pump (250);
    EXPECT_EQ (NewScoreDialogs(), 0);
}

TEST_F (AppTest, OpenRequestStripsQuotesAndStopsTheTimer)
{
    const auto score = MakeScore ("request.kstx");
    m_app->initialise ({});
    // The request arrives as a backslash and a quote, the path, and a closing quote. All three
    // extra characters must go, or the path names no file.
    m_app->anotherInstanceStarted ("\\\"" + score.getFullPathName() + "\"");
    const auto opens = OpenFiles();
    ASSERT_EQ (opens.size(), 1u);
    EXPECT_EQ (opens[0], score);
    EXPECT_EQ (gOpenFileRequested, 1);
    EXPECT_EQ (gRecentFiles.getFile (0), score);
    Pump (250);
    // The start alone would have led to the dialog; the opened score has to prevent it.
    EXPECT_EQ (NewScoreDialogs(), 0);
}

TEST_F (AppTest, OpenRequestsAreIgnoredWhenMissingOrFull)
{
    m_app->initialise ({});
    m_app->anotherInstanceStarted (Quoted (m_home.getChildFile ("missing.kstx")));
    // A bare file name is ignored, as there is no folder it could be taken from.
    m_app->anotherInstanceStarted ("relative.kstx");
    EXPECT_TRUE (OpenFiles().empty());
    // The requests s0 to s3 fill the four places and s4 is dropped, so the last open file is s3
    // and no earlier score is pushed out.
    for (int i = 0; i < 5; ++i)
        m_app->anotherInstanceStarted (Quoted (MakeScore ("s" + juce::String (i) + ".kstx")));
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
    EXPECT_EQ (OpenFiles().back(), m_home.getChildFile ("s3.kstx"));
}

TEST_F (AppTest, AboutBoxShowsTheVersion)
{
    m_app->initialise ({});
    ShowAboutBox();
    ASSERT_NE (gSplashScreen, nullptr);
    EXPECT_EQ (gSplashScreen->GetStatus(), "Version 5.5.2-5");
}

TEST_F (AppTest, AboutBoxVersionWordIsTranslated)
{
    // The language is a value beside the Prefs element and not inside it, hence the second
    // argument.
    WritePrefsFile ("<Prefs/>", "<VALUE name=\"Language\" val=\"8\"/>");
    m_app->initialise ({});
    ShowAboutBox();
    ASSERT_NE (gSplashScreen, nullptr);
    // The accented letter is two UTF-8 bytes, which a juce::String must be told about; made from a
    // plain char pointer it expects ASCII only.
    EXPECT_EQ (gSplashScreen->GetStatus(), juce::String (juce::CharPointer_UTF8 ("Versi\xc3\xb3n 5.5.2-5")));
}

TEST_F (AppTest, SplashGoesAwayAndClearsItsPointer)
{
    m_app->initialise ({});
    ASSERT_NE (gSplashScreen, nullptr);
    // it goes a second after the start's reading ends, which a loaded machine delays
    for (int waited = 0; waited < 10000 && gSplashScreen != nullptr; waited += 50)
        Pump (50);
    EXPECT_EQ (gSplashScreen, nullptr);
    // Called with gSplashScreen null: a status text that arrives after the splash has gone must do
    // nothing.
    SetSplashStatus ("no splash: nothing happens");
}

TEST_F (AppTest, StoredWindowBoundsAreUsed)
{
    // The four numbers are x, y, width and height, the order in which quit writes them.
    WritePrefsFile ("<Prefs IsFullScreen=\"0\" MainWindowBounds=\"30 40 1300 800\"/>");
    m_app->initialise ({});
    ASSERT_NE (gMainWindow, nullptr);
    EXPECT_EQ (gMainWindow->getBounds(), juce::Rectangle<int> (30, 40, 1300, 800));
}

TEST_F (AppTest, QuitWaitsWhileTheWindowMayNotClose)
{
    m_app->initialise ({});
    ASSERT_NE (gCommandManager, nullptr);
    gCanCloseWindow = false;
    // The call returns true although nothing quits: the command was found and handled, and the
    // refusal shows only in the count. With false it runs at once and not through the message
    // queue, so the count can be checked on the next line.
    ASSERT_TRUE (gCommandManager->invokeDirectly (8288, false));
    EXPECT_EQ (m_app->quitCalls, 0);
    gCanCloseWindow = true;
    ASSERT_TRUE (gCommandManager->invokeDirectly (8288, false));
    EXPECT_EQ (m_app->quitCalls, 1);
}

TEST_F (AppTest, ChangedBindingSurvivesQuitAndRestartAndEveryMappingIsStored)
{
    m_app->initialise ({});
    ASSERT_NE (gCommandManager, nullptr);
    const juce::KeyPress saveAsKey ('e', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);
    gCommandManager->getKeyMappings()->addKeyPress (8196, saveAsKey);
    // Counted after the new key is added and before the quit. With false the XML lists each
    // mapping and not just the differences from the defaults.
    const int mappings = gCommandManager->getKeyMappings()->createXml (false)->getNumChildElements();
    m_app->systemRequestedQuit();
    ASSERT_EQ (m_app->quitCalls, 1);

    auto prefs = ReadBack()->getXmlValue ("Prefs");
    ASSERT_NE (prefs, nullptr);
    auto* stored = prefs->getChildByName ("KEYMAPPINGS");
    ASSERT_NE (stored, nullptr);
    // The fallback true makes a missing attribute fail. Because the set is not based on defaults,
    // restoring it clears the keys first, so a mapping left out of the file would be lost at the
    // next start.
    EXPECT_FALSE (stored->getBoolAttribute ("basedOnDefaults", true));
    EXPECT_EQ (stored->getNumChildElements(), mappings);
    EXPECT_GT (mappings, 150);
    auto* meta = prefs->getChildByName ("MetaKeys");
    ASSERT_NE (meta, nullptr);

    m_app->shutdown();
    m_app.reset();
    ResetGlobals();
    m_app = std::make_unique<TestApp>();
    m_app->initialise ({});
    ASSERT_NE (gCommandManager, nullptr);
    EXPECT_TRUE (gCommandManager->getKeyMappings()->containsMapping (8196, saveAsKey));
    // An untouched default must come back too: Ctrl+N still leads to 8192 after the restart.
    EXPECT_EQ (gCommandManager->getKeyMappings()->findCommandForKeyPress (juce::KeyPress ('n', juce::ModifierKeys::ctrlModifier, 0)), 8192);
}

// The palette layout the user left goes into the preferences file at quit and comes back with
// the next start.
TEST_F (AppTest, QuitStoresThePaletteLayoutAndTheNextStartShowsIt)
{
    m_app->initialise ({});
    ASSERT_NE (gSymbolPanel, nullptr);
    CSymbolPanel& panel = *gSymbolPanel;
    // a click on the title of the sixth (closed) section opens it; the fifth goes to the top
    CTBContainer& sixth = panel.GetSection (5);
    const int opened = sixth.m_type;
    ASSERT_FALSE (panel.IsOpen (opened));
    const auto now = juce::Time::getCurrentTime();
    // A single left click at (20, 10) in the section's own coordinates, with the same position for
    // press and release and no drag, so that it counts as a click and not as the start of moving
    // the section.
    const juce::MouseEvent title (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 10.0f },
                                  juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &sixth, &sixth, now,
                                  { 20.0f, 10.0f }, now, 1, false);
    sixth.mouseDown (title);
    sixth.mouseUp (title);
    EXPECT_TRUE (panel.IsOpen (opened));
    // Noted before the drop, because afterwards index 4 can stand for another section.
    const int raised = panel.GetSection (4).m_type;
    // Dropping at 1 puts the section at index 0 of the order, as the check below confirms.
    panel.DropSection (panel.GetSection (4), 1);
    const std::vector<int> order = panel.GetOrder();
    ASSERT_EQ (order.size(), 13u);
    EXPECT_EQ (order[0], raised);
    // Built in panel order, so it can be compared item by item with the lists taken from the file
    // and from the restarted panel.
    std::vector<int> wasOpen;
    for (int type : order)
        if (panel.IsOpen (type))
            wasOpen.push_back (type);
    EXPECT_NE (std::find (wasOpen.begin(), wasOpen.end(), opened), wasOpen.end());

    ASSERT_NE (gCommandManager, nullptr);
    ASSERT_TRUE (gCommandManager->invokeDirectly (8288, false)); // Quit
    ASSERT_EQ (m_app->quitCalls, 1);
    auto prefs = ReadBack()->getXmlValue ("Prefs");
    ASSERT_NE (prefs, nullptr);
    auto* layout = prefs->getChildByName ("ToolPanel");
    ASSERT_NE (layout, nullptr);
    std::vector<int> stored, open;
    for (auto* palette : layout->getChildWithTagNameIterator ("Palette"))
    {
        stored.push_back (palette->getIntAttribute ("type", -1));
        // A palette without the attribute reads as closed, so the two lists agree only if each
        // open one was marked.
        if (palette->getBoolAttribute ("open"))
            open.push_back (stored.back());
    }
    EXPECT_EQ (stored, order);
    EXPECT_EQ (open, wasOpen);

    m_app->shutdown();
    m_app.reset();
    ResetGlobals();
    m_app = std::make_unique<TestApp>();
    m_app->initialise ({});
    ASSERT_NE (gSymbolPanel, nullptr);
    // Read through gSymbolPanel again, since the reference taken above belongs to the panel of the
    // first run.
    EXPECT_EQ (gSymbolPanel->GetOrder(), order);
    std::vector<int> reopened;
    for (int type : gSymbolPanel->GetOrder())
        if (gSymbolPanel->IsOpen (type))
            reopened.push_back (type);
    EXPECT_EQ (reopened, wasOpen);
}
