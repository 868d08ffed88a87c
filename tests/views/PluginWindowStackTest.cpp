#include "CommandFixture.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/CPluginWindow.h"
#include "support/ScopedAudioEngine.h"
#include "support/TestPlugins.h"
#include "TestPaths.h"
#include "views/CMainWindow.h"

namespace
{
class PluginWindowStackTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        gMainWindow = new CMainWindow();
        m_onTop = gPrefs.m_bPluginsOnTop;
    }
    void TearDown() override
    {
        gPrefs.m_bPluginsOnTop = m_onTop;
        CPluginWindow::CloseAllWindows();
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CommandTest::TearDown();
    }
    // Place in the desktop's stacking order (the front-most last).
    static int Order (juce::Component* c)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i) == c)
                return i;
        return -1;
    }

    CScopedAudioEngine engine;
    uint8_t m_onTop = 0;
};
} // namespace

// With "plug-ins on top" the main window coming to the front brings the shown plug-in editors
// in front of it again; without it they stay where they are.
TEST_F (PluginWindowStackTest, MainWindowToFrontKeepsShownEditorsAboveIt)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    const int node = engine->CreateEffectNode (2001);
    engine->ShowPluginWindow (node, "Equalizer");
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);
    juce::Component* editor = CPluginWindow::GetWindows()[0];
    gMainWindow->setVisible (true);

    for (int onTop : { 0, 1 })
    {
        SCOPED_TRACE (onTop);
        gPrefs.m_bPluginsOnTop = (uint8_t) onTop;
        gMainWindow->toFront (false); // calls broughtToFront
        ASSERT_GE (Order (editor), 0);
        ASSERT_GE (Order (gMainWindow), 0);
        EXPECT_EQ (Order (editor) > Order (gMainWindow), onTop == 1);
    }
}

namespace
{
// The window's place on the screen (no window manager on the test display: exactly where put).
juce::Point<int> Place (const CPluginWindow& w) { return w.getScreenPosition(); }

void SaveBarPicture (CPluginWindow& w, const char* name)
{
    const auto image = w.createComponentSnapshot ({ 0, 0, w.getWidth(), 24 });
    const auto file = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

// One window per node and kind: opening twice gives the same window; the close button hides
// it, and it comes back where it was; the node's other kind opens where its last window was.
TEST_F (PluginWindowStackTest, ANodesWindowsKeepOnePlace)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    const int node = engine->CreateEffectNode (2000);
    engine->ShowPluginWindow (node, "Flute");
    engine->ShowPluginWindow (node, "Flute");
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);
    CPluginWindow* w = CPluginWindow::GetWindows()[0];
    EXPECT_EQ (CPluginWindow::GetWindowFor (node, false), w);
    EXPECT_TRUE (w->isVisible());
    EXPECT_FALSE (w->IsGeneric());
    EXPECT_EQ (w->GetBarText(), "Flute : Reverb");

    w->setTopLeftPosition (310, 140);
    ASSERT_NE (w->getCloseButton(), nullptr);
    auto* peer = w->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = w->getLocalPoint (w->getCloseButton(), w->getCloseButton()->getLocalBounds().getCentre()).toFloat();
    const auto t = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, t + 10);
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1) << "closing hides";
    EXPECT_FALSE (w->isVisible());
    EXPECT_FALSE (w->IsShown());

    engine->ShowPluginWindow (node, "Flute");
    EXPECT_TRUE (w->isVisible());
    EXPECT_EQ (Place (*w), juce::Point<int> (310, 140));

    CPluginWindow* generic = CPluginWindow::GetWindowFor (node, true);
    ASSERT_NE (generic, nullptr);
    EXPECT_NE (generic, w);
    EXPECT_TRUE (generic->IsGeneric());
    EXPECT_EQ (Place (*generic), juce::Point<int> (310, 140));

    CPluginWindow::CloseFor (engine->GetNodeProcessor (node));
    EXPECT_TRUE (CPluginWindow::GetWindows().isEmpty());
    engine->ShowPluginWindow (node, {});
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);
    EXPECT_EQ (Place (*CPluginWindow::GetWindows()[0]), juce::Point<int> (310, 140)) << "kept by the node";
    EXPECT_EQ (CPluginWindow::GetWindows()[0]->GetBarText(), "Reverb");
}

TEST_F (PluginWindowStackTest, AWindowWithoutAStoredPlaceOpensAwayFromTheCorner)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    for (int i = 0; i < 6; ++i)
        engine->ShowPluginWindow (engine->CreateEffectNode (2000 + i % 2), {});
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 6);
    for (auto* w : CPluginWindow::GetWindows())
    {
        EXPECT_GE (w->getX(), 200);
        EXPECT_GE (w->getY(), 200);
        EXPECT_LT (w->getX(), 600);
        EXPECT_LT (w->getY(), 600);
    }
}

// A plug-in without an editor gets the generic one; one with an editor shows it in the window.
TEST_F (PluginWindowStackTest, TheTestPluginsShowTheGenericOrTheirOwnEditor)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    ASSERT_TRUE (testplugins::AddToKnownList (*engine));
    const int sine = engine->CreateInstrumentNode (0), gain = engine->CreateEffectNode (0);
    ASSERT_EQ (engine->GetPluginName (sine, false), "KT Sine (VST3)");
    ASSERT_EQ (engine->GetPluginName (gain, false), "KT Gain (VST3)");
    engine->ShowPluginWindow (sine, "Flute");
    engine->ShowPluginWindow (gain, "Flute");
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 2);
    CPluginWindow* sineWindow = CPluginWindow::GetWindows()[0];
    CPluginWindow* gainWindow = CPluginWindow::GetWindows()[1];
    EXPECT_TRUE (sineWindow->IsGeneric());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (sineWindow->getContentComponent()), nullptr);
    EXPECT_FALSE (gainWindow->IsGeneric());
    auto* own = dynamic_cast<juce::AudioProcessorEditor*> (gainWindow->getContentComponent());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (own), nullptr);
    EXPECT_EQ (own->getWidth(), 200);
    EXPECT_EQ (own->getHeight(), 100);
    EXPECT_EQ (gainWindow->GetBarText(), "Flute : KT Gain");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    SaveBarPicture (*gainWindow, "plugin-window-bar.png");
    // the bar is drawn: black text over white-to-silver, a black line at its foot
    const auto area = gainWindow->getTitleBarArea();
    EXPECT_EQ (area.getHeight(), 20);
    const auto bar = gainWindow->createComponentSnapshot (area);
    EXPECT_EQ (bar.getPixelAt (2, 19), juce::Colours::black);
    EXPECT_GT (bar.getPixelAt (2, 1).getBrightness(), bar.getPixelAt (2, 17).getBrightness());
}

// Keys typed in a plug-in window are the main window's: its commands work there too.
TEST_F (PluginWindowStackTest, AKeyInAPluginWindowReachesTheMainWindow)
{
    struct Recorder : juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            keys.add (key);
            return true;
        }
        juce::Array<juce::KeyPress> keys;
    } recorder;
    gMainWindow->setVisible (true);
    gMainWindow->addKeyListener (&recorder);
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    engine->ShowPluginWindow (engine->CreateEffectNode (2001), {});
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);
    auto* peer = CPluginWindow::GetWindows()[0]->getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::KeyPress f20 (juce::KeyPress::F20Key);
    EXPECT_TRUE (peer->handleKeyPress (f20));
    gMainWindow->removeKeyListener (&recorder);
    ASSERT_EQ (recorder.keys.size(), 1);
    EXPECT_EQ (recorder.keys[0], f20);
}

// Closing every window lets the plug-in editors finish through the message loop, but only
// when there was a window to close.
TEST_F (PluginWindowStackTest, ClosingAllRunsTheLoopOnlyWhenAWindowWasOpen)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    auto ran = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    CPluginWindow::CloseAllWindows();
    EXPECT_FALSE (*ran);
    engine->ShowPluginWindow (engine->CreateEffectNode (2000), {});
    CPluginWindow::CloseAllWindows();
    EXPECT_TRUE (*ran);
    EXPECT_TRUE (CPluginWindow::GetWindows().isEmpty());
}
