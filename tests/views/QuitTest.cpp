/*
 * Runs a score with a plug-in editor window open, then checks that one CloseAll call leaves the
 * transport stopped, the window list empty and no score open.
 */
#include "MainViewFixture.h"
#include "audio/CAudioEngine.h"
#include "audio/CPluginWindow.h"
#include "support/ScopedAudioEngine.h"

namespace
{
class QuitTest : public MainViewTest
{
protected:
    void TearDown() override
    {
        // Also reached when an ASSERT ends the test early with the window still open; the engine
        // member outlives this call, as members are destroyed only after TearDown.
        CPluginWindow::CloseAllWindows();
        MainViewTest::TearDown();
    }
    CScopedAudioEngine engine;
};
} // namespace

// Closing every score at quit first stops the transport and closes the plug-in editor windows.
TEST_F (QuitTest, CloseAllStopsPlaybackAndClosesPluginWindows)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    const int node = engine->CreateEffectNode (2000);
    ASSERT_GT (node, 0);
    engine->ShowPluginWindow (node, "Reverb");
    ASSERT_EQ (CPluginWindow::GetWindows().size(), 1);

    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Q.kstx", 1, 4), false));
    CTransport::DoCommand (12290);
    // Without these two checks, the zeros expected after CloseAll would also pass if playback had
    // never started.
    ASSERT_EQ (gTransportState, 1);
    ASSERT_NE (gFlags[kFlagSeqRunning], 0);

    EXPECT_TRUE (gDocManager.CloseAll());
    EXPECT_EQ (gTransportState, 0);
    EXPECT_EQ (gFlags[kFlagSeqRunning], 0);
    EXPECT_TRUE (CPluginWindow::GetWindows().isEmpty());
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
}
