#include "CommandFixture.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/CPluginWindow.h"
#include "support/ScopedAudioEngine.h"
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
        CPluginWindow::CloseAll();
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
    ASSERT_TRUE (CPluginWindow::Show (node, "Equalizer"));
    juce::Component* editor = CPluginWindow::Find (engine->GetNodeProcessor (node));
    ASSERT_NE (editor, nullptr);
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
