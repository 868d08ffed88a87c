// The part scores reached from the window: Shift+P, the parts-view switch and the part menu.
#include "CommandFixture.h"
#include "commands/CurrentRecords.h"
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TPartInfo.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/CTransport.h"

namespace
{
class PartsViewTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        gMainWindow = new CMainWindow();
        m_window = gMainWindow;
        // the tests of this fixture run side by side: each opens a copy of its own
        const juce::String test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const juce::File copy = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("parts-view-" + test + ".kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (copy));
        ASSERT_TRUE (gDocManager.OpenScore (copy, false));
        m_main = gMainScore;
        ASSERT_NE (m_main, nullptr);
        ASSERT_EQ (m_main->GetNumParts(), 2); // one default part per track: Flute, Cello
    }
    void TearDown() override
    {
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CommandTest::TearDown();
    }

    // Shift+P through the window's key handling; the switch's click it triggers comes as a message.
    void ShiftP()
    {
        ASSERT_TRUE (m_window->keyPressed (juce::KeyPress ('P', juce::ModifierKeys::shiftModifier, 0)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    CTransport& Bar() { return *m_window->GetContent()->GetMainView()->GetTransport(); }

    // A click on a transport button, delivered to the window's peer as the X event loop does.
    void PeerClick (juce::Component& button)
    {
        auto* peer = m_window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = peer->getComponent().getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            m_time += 10;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, m_time);
        }
    }

    // The name of the single track of the shown part score; "" when the master score is shown.
    juce::String ShownPart()
    {
        if (gActiveScore == nullptr || gActiveScore->GetMainScore() == nullptr)
            return {};
        EXPECT_EQ (gActiveScore->GetMainScore(), m_main);
        EXPECT_EQ (gActiveScore->GetNumTracks(), 1);
        return gActiveScore->GetTrack (0)->GetName (true);
    }

    CMainWindow* m_window = nullptr;
    CScore* m_main = nullptr;
    juce::int64 m_time = juce::Time::currentTimeMillis();
};
} // namespace

// Shift+P shows the part of the cursor's track and, pressed again, the master score; the switch
// is lit while a part shows and the part menu's caption names it.
TEST_F (PartsViewTest, ShiftPTogglesBetweenTheMasterScoreAndTheCursorsPart)
{
    m_main->SetCurrent (1, 0, 0, 0); // the cursor on the Cello
    ShiftP();
    EXPECT_EQ (ShownPart(), "Cello");
    EXPECT_EQ (gMainScore, m_main);
    EXPECT_TRUE (Bar().m_partsViewBtn.getToggleState());
    EXPECT_EQ (Bar().m_partsMenu.getButtonText(), "Cello");

    ShiftP();
    EXPECT_EQ (ShownPart(), "");
    EXPECT_EQ (gActiveScore, m_main);
    EXPECT_FALSE (Bar().m_partsViewBtn.getToggleState());
    EXPECT_EQ (Bar().m_partsMenu.getButtonText(), "Master Score");

    m_main->SetCurrent (0, 0, 0, 0); // the switch itself, with the cursor on the Flute
    PeerClick (Bar().m_partsViewBtn);
    EXPECT_EQ (ShownPart(), "Flute");
    EXPECT_TRUE (Bar().m_partsViewBtn.getToggleState());
    PeerClick (Bar().m_partsViewBtn);
    EXPECT_EQ (gActiveScore, m_main);
}

// The part menu lists the master score and the parts; a choice shows it, Escape keeps the score.
TEST_F (PartsViewTest, PartMenuShowsTheChosenScore)
{
    ASSERT_TRUE (Bar().m_partsMenu.isEnabled());
    juce::StringArray listed;
    int answer = 3;
    CScopedModalScript script ([&] (const TModalRequest& r)
    {
        TModalAnswer a;
        if (r.kind != TModalRequest::kPopupMenu || r.menu == nullptr)
            return a;
        listed.clear();
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
            if (! it.getItem().isSeparator)
                listed.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " *" : ""));
        a.result = answer;
        return a;
    });

    PeerClick (Bar().m_partsMenu);
    EXPECT_EQ (listed.joinIntoString ("|"), "1 Master Score *|2 Flute|3 Cello");
    EXPECT_EQ (ShownPart(), "Cello");
    EXPECT_EQ (Bar().m_partsMenu.getButtonText(), "Cello");
    EXPECT_FALSE (Bar().m_partsMenu.getToggleState());

    answer = 0; // dismissed: the part stays
    PeerClick (Bar().m_partsMenu);
    EXPECT_EQ (listed.joinIntoString ("|"), "1 Master Score|2 Flute|3 Cello *");
    EXPECT_EQ (ShownPart(), "Cello");

    answer = 2;
    PeerClick (Bar().m_partsMenu);
    EXPECT_EQ (ShownPart(), "Flute");

    answer = 1;
    PeerClick (Bar().m_partsMenu);
    EXPECT_EQ (ShownPart(), "");
    EXPECT_EQ (gActiveScore, m_main);
}
