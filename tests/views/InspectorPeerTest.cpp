// The inspector as a user reaches it: the main window on the X display, its toolbar button, the
// name field typed into and the tabs clicked through the window's peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include <functional>
#include <juce_gui_extra/juce_gui_extra.h>
#include "panels/CExpressionPanel.h"
#include "panels/CInfoPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/ContentComp.h"
#include "views/CTransport.h"
#include "views/CTextInputBox.h"

namespace
{
class InspectorPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        gPrefs.m_bShowBorder = 0;
        gPrefs.m_bLargeTools = 0;
        gMainWindow = new CMainWindow();
        gMainWindow->setBounds (0, 0, 1280, 800);
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        ASSERT_NE (gInfoPanel, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }
    void Send (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods)
    {
        const auto at = gMainWindow->getLocalPoint (c, p).toFloat();
        m_time += 10;
        juce::ModifierKeys::currentModifiers = mods;
        gMainWindow->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                                  juce::MouseInputSource::defaultPressure,
                                                  juce::MouseInputSource::defaultOrientation, m_time);
    }
    void PeerClick (juce::Component* c, juce::Point<int> p)
    {
        m_time += 2000;
        Send (c, p + juce::Point<int> (-3, 2), {});
        Send (c, p, {});
        Send (c, p, juce::ModifierKeys::leftButtonModifier);
        Send (c, p, {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    void Key (const juce::KeyPress& k)
    {
        gMainWindow->getPeer()->handleKeyPress (k);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    void TypeText (const juce::String& text)
    {
        for (auto c : text)
            Key (juce::KeyPress (c, {}, c));
    }
    // Runs the message loop until `ready` holds, at most two seconds; whether it held.
    static bool WaitFor (const std::function<bool()>& ready)
    {
        for (int i = 0; i < 40 && ! ready(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return ready();
    }
    static void WaitForSlide()
    {
        for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    juce::File m_file;
    juce::int64 m_time = 1000;
};
} // namespace

TEST_F (InspectorPeerTest, TheButtonOpensTheTrackPageAndANameTypedIsAnUndoableStep)
{
    ASSERT_NE (gInspectorBtn, nullptr);
    PeerClick (gInspectorBtn, gInspectorBtn->getLocalBounds().getCentre());
    WaitForSlide();
    ASSERT_TRUE (gInfoPanel->isShowing());
    EXPECT_EQ (gInfoPanel->GetSelectedTab(), 0);
    CTrackInfoPanel& track = gInfoPanel->GetTrackPage();
    EXPECT_EQ (track.m_nameEdit.getText(), "Flute");
    {
        // for review: the panel as shown
        const juce::Image shot = gInfoPanel->createComponentSnapshot (gInfoPanel->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("inspector-track.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }

    CScore* s = gActiveScore;
    const int steps = s->GetUndoCount();
    // the X server hands the focus on in its own time, and other tests' windows share the display
    gMainWindow->toFront (true);
    WaitFor ([] { return gMainWindow->getPeer()->isFocused(); });
    PeerClick (&track.m_nameEdit, track.m_nameEdit.getLocalBounds().getCentre());
    ASSERT_TRUE (track.m_nameEdit.isBeingEdited());
    ASSERT_TRUE (WaitFor ([&track] {
        auto* editor = track.m_nameEdit.getCurrentTextEditor();
        return editor != nullptr && editor->hasKeyboardFocus (true);
    })) << "the click opens the name for typing";
    track.m_nameEdit.getCurrentTextEditor()->selectAll();
    TypeText ("Oboe");
    Key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (s->GetUndoText(), "Undo Edit Track");
    const juce::File saved = File ("saved.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    {
        CScore reopened;
        ASSERT_EQ (reopened.Open (saved), 0);
        EXPECT_EQ (reopened.GetTrack (0)->GetName (true), "Oboe");
        gActiveScore = gMainScore = s;
    }
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (track.m_nameEdit.getText(), "Flute");

    // "Expressions" slides in from the right, "Track" back from the left
    const int w = gInfoPanel->getWidth() / 3;
    PeerClick (gInfoPanel, { 2 * w + w / 2, 9 });
    EXPECT_EQ (gInfoPanel->GetSelectedTab(), 2);
    EXPECT_GT (gInfoPanel->GetExpressionPage().getX(), 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);
    EXPECT_EQ (gInfoPanel->GetExpressionPage().getX(), 0);
    {
        const juce::Image shot = gInfoPanel->createComponentSnapshot (gInfoPanel->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("inspector-expressions.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    PeerClick (gInfoPanel, { w / 2, 9 });
    EXPECT_EQ (gInfoPanel->GetSelectedTab(), 0);
    EXPECT_LT (track.getX(), 0);
}
