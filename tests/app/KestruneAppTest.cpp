#include "AppTestSupport.h"
#include <vector>
#include <memory>
#include "app/KestruneApp.h"
#include "platform/CModalSeam.h"
#include "views/CMainWindow.h"

namespace
{
// The application with the machine's typeface list and the framework's quit stood in for.
class TestApp : public KestruneApp
{
public:
    bool musicFontInstalled = true;
    int quitCalls = 0;

protected:
    void LoadInstalledFontNames (juce::StringArray& names) override
    {
        KestruneApp::LoadInstalledFontNames (names);
        names.removeString ("FerunelU");
        if (musicFontInstalled)
            names.add ("FerunelU");
    }
    void QuitFramework() override { ++quitCalls; }
};

juce::JUCEApplicationBase* NoInstance() { return nullptr; }

class AppTest : public AppTestBase
{
protected:
    void SetUp() override
    {
        AppTestBase::SetUp();
        // The framework's own start sets this; the application base expects it.
        juce::JUCEApplicationBase::createInstance = &NoInstance;
        m_app = std::make_unique<TestApp>();
    }

    void TearDown() override
    {
        if (m_app != nullptr)
        {
            m_app->shutdown();
            m_app.reset();
        }
        juce::JUCEApplicationBase::createInstance = nullptr;
        AppTestBase::TearDown();
    }

    std::vector<CDocManager::TCall> Calls (CDocManager::TCall::Kind kind) const
    {
        std::vector<CDocManager::TCall> calls;
        for (const auto& c : gDocManager.GetCallLog())
            if (c.kind == kind)
                calls.push_back (c);
        return calls;
    }

    juce::File MakeScore (const juce::String& name) const
    {
        auto f = m_home.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("score"));
        return f;
    }

    std::unique_ptr<TestApp> m_app;
};

juce::String Quoted (const juce::File& f) { return f.getFullPathName().quoted(); }
} // namespace

TEST_F (AppTest, FirstStartThenQuitWritesDefaults)
{
    m_app->initialise ({});
    ASSERT_NE (gMainWindow, nullptr);
    EXPECT_EQ (gMainWindow->getName(), "Kestrune 5");
    EXPECT_EQ (m_app->getApplicationVersion(), "5.5.2");
    EXPECT_NE (gScratchBuffer, nullptr);
    EXPECT_FALSE (PrefsFilePath().exists()); // nothing written before quit

    gMainWindow->setBounds (40, 50, 900, 640);
    const auto bounds = gMainWindow->getBounds();
    m_app->systemRequestedQuit();
    EXPECT_EQ (m_app->quitCalls, 1);
    ASSERT_TRUE (PrefsFilePath().existsAsFile());

    auto file = ReadBack();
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
    for (int k = 1; k <= TEngraverSettings::kNumValues; ++k)
        EXPECT_EQ (engraver->getIntAttribute ("Setting-" + juce::String (k), -9999), defaults.GetValue (k)) << k;

    auto* playback = prefs->getChildByName ("Playback");
    ASSERT_NE (playback, nullptr);
    auto* dynamics = playback->getChildByName ("Dynamics");
    ASSERT_NE (dynamics, nullptr);
    const int expected[kNumDynamics] = { 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 110, 110, 110, 110, 110, 110 };
    for (int i = 0; i < kNumDynamics; ++i)
        EXPECT_EQ (dynamics->getIntAttribute (gDynamicKeys[i], -1), expected[i]) << gDynamicKeys[i];
    EXPECT_NE (playback->getChildByName ("Transport"), nullptr);
    EXPECT_EQ (prefs->getChildByName ("Extract")->getIntAttribute ("Percentage", -1), 0);
}

TEST_F (AppTest, MusicFontMissingShowsBoxAndQuitsWithoutWriting)
{
    m_app->musicFontInstalled = false;
    CScopedModalScript script ([] (const TModalRequest&) { return TModalAnswer { 1, {} }; });
    m_app->initialise ({});
    const auto& log = CModalSeam::GetLog();
    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].kind, TModalRequest::kMessageBox);
    EXPECT_EQ (log[0].title, "Could not find the Ferunel music font");
    EXPECT_TRUE (log[0].message.isEmpty());
    EXPECT_EQ (m_app->quitCalls, 1);
    EXPECT_EQ (gMainWindow, nullptr);
    EXPECT_EQ (gScratchBuffer, nullptr);

    m_app->shutdown();
    m_app.reset();
    EXPECT_FALSE (PrefsFilePath().exists());
}

TEST_F (AppTest, UnreadablePrefsFileIsNotWrittenAtQuit)
{
    ASSERT_TRUE (SupportFolder().createDirectory().wasOk());
    ASSERT_TRUE (PrefsFilePath().replaceWithText ("not a settings file"));
    m_app->initialise ({});
    EXPECT_EQ (gPrefs.m_dynamicVelocities[5], 80);
    m_app->systemRequestedQuit();
    EXPECT_EQ (m_app->quitCalls, 1);
    EXPECT_EQ (PrefsFilePath().loadFileAsString(), "not a settings file");
}

TEST_F (AppTest, SixScoresOnTheCommandLineOpenFour)
{
    juce::StringArray paths;
    for (int i = 1; i <= 6; ++i)
        paths.add (Quoted (MakeScore ("score " + juce::String (i) + ".kstx")));
    paths.insert (1, Quoted (m_home.getChildFile ("missing.kstx"))); // skipped silently
    m_app->initialise (paths.joinIntoString (" "));

    const auto opens = Calls (CDocManager::TCall::kOpenScore);
    ASSERT_EQ (opens.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (opens[(size_t) i].file, m_home.getChildFile ("score " + juce::String (i + 1) + ".kstx"));
        EXPECT_TRUE (opens[(size_t) i].addToRecent);
    }
    Pump (250);
    EXPECT_TRUE (Calls (CDocManager::TCall::kDoFileCommand).empty()); // a score is open
}

TEST_F (AppTest, NothingOpenedRunsFileNewOnceAfterTheTimer)
{
    m_app->initialise ({});
    EXPECT_TRUE (Calls (CDocManager::TCall::kDoFileCommand).empty());
    Pump (250);
    auto commands = Calls (CDocManager::TCall::kDoFileCommand);
    ASSERT_EQ (commands.size(), 1u);
    EXPECT_EQ (commands[0].command, 8192);
    EXPECT_EQ (commands[0].param, -1);
    Pump (250);
    EXPECT_EQ (Calls (CDocManager::TCall::kDoFileCommand).size(), 1u); // the timer never restarts
}

TEST_F (AppTest, NewDialogOptionOffOpensNothing)
{
    WritePrefsFile ("<Prefs><AutoFlags NewDialog=\"0\"/></Prefs>");
    m_app->initialise ({});
    Pump (250);
    EXPECT_TRUE (Calls (CDocManager::TCall::kDoFileCommand).empty());
}

TEST_F (AppTest, OpenRequestStripsQuotesAndStopsTheTimer)
{
    const auto score = MakeScore ("request.kstx");
    m_app->initialise ({});
    m_app->anotherInstanceStarted ("\\\"" + score.getFullPathName() + "\"");
    const auto opens = Calls (CDocManager::TCall::kOpenScore);
    ASSERT_EQ (opens.size(), 1u);
    EXPECT_EQ (opens[0].file, score);
    EXPECT_TRUE (opens[0].addToRecent);
    EXPECT_EQ (gOpenFileRequested, 1);
    EXPECT_EQ (gRecentFiles.getFile (0), score);
    Pump (250);
    EXPECT_TRUE (Calls (CDocManager::TCall::kDoFileCommand).empty());
}

TEST_F (AppTest, OpenRequestsAreIgnoredWhenMissingOrFull)
{
    m_app->initialise ({});
    m_app->anotherInstanceStarted (Quoted (m_home.getChildFile ("missing.kstx")));
    m_app->anotherInstanceStarted ("relative.kstx");
    EXPECT_TRUE (Calls (CDocManager::TCall::kOpenScore).empty());
    for (int i = 0; i < 5; ++i)
        m_app->anotherInstanceStarted (Quoted (MakeScore ("s" + juce::String (i) + ".kstx")));
    EXPECT_EQ (Calls (CDocManager::TCall::kOpenScore).size(), 4u);
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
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
    WritePrefsFile ("<Prefs/>", "<VALUE name=\"Language\" val=\"8\"/>");
    m_app->initialise ({});
    ShowAboutBox();
    ASSERT_NE (gSplashScreen, nullptr);
    EXPECT_EQ (gSplashScreen->GetStatus(), juce::String (juce::CharPointer_UTF8 ("Versi\xc3\xb3n 5.5.2-5")));
}

TEST_F (AppTest, SplashGoesAwayAndClearsItsPointer)
{
    m_app->initialise ({});
    ASSERT_NE (gSplashScreen, nullptr);
    Pump (1300);
    EXPECT_EQ (gSplashScreen, nullptr);
    SetSplashStatus ("no splash: nothing happens");
}

TEST_F (AppTest, StoredWindowBoundsAreUsed)
{
    WritePrefsFile ("<Prefs MainWindowBounds=\"30 40 800 600\"/>");
    m_app->initialise ({});
    ASSERT_NE (gMainWindow, nullptr);
    EXPECT_EQ (gMainWindow->getBounds(), juce::Rectangle<int> (30, 40, 800, 600));
}
