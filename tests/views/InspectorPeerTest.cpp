// The inspector as a user reaches it: the main window on the X display, its toolbar button, the
// name field typed into and the tabs clicked through the window's peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include <functional>
#include <juce_gui_extra/juce_gui_extra.h>
#include "PeerWaits.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CExpression.h"
#include "panels/CExpressionPanel.h"
#include "panels/CInfoPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "panels/CVoicePanel.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TPlayback.h"
#include "tasks/CTaskRunner.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/ContentComp.h"
#include "views/CTransport.h"
#include "views/CTextInputBox.h"
#include "support/PeerMouse.h"
#include "support/XFocus.h"
#include "score/TLayoutContext.h"

namespace
{
class InspectorPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // Both preferences are set before the main window is constructed, so it is built with them
        // whatever an earlier test left.
        gPrefs.m_bShowBorder = 0;
        gPrefs.m_bLargeTools = 0;
        gMainWindow = new CMainWindow();
        m_mouse.window = gMainWindow;
        gMainWindow->setBounds (0, 0, 1280, 800);
        m_file = File ("engraved-pages.kstx");
        // The score is opened from a copy, so nothing a test does to its file can change the
        // fixture.
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        ASSERT_NE (gInfoPanel, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }
    void TearDown() override
    {
        // A test that fails between a press and its release would otherwise leave the button down
        // for the next one.
        juce::ModifierKeys::currentModifiers = {};
        // Ends slides still under way, with their components put at the final place, before the
        // window that holds them is deleted.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }
    void Send (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods) { m_mouse.Send (*c, p, mods); }
    // A click handled as the window handles it, with nothing run after it.
    void PeerClickOnly (juce::Component* c, juce::Point<int> p) { m_mouse.Click (*c, p, {}, 1, PeerMouse::Approach::beside); }
    void PeerClick (juce::Component* c, juce::Point<int> p)
    {
        PeerClickOnly (c, p);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    void Key (const juce::KeyPress& k)
    {
        // The key enters at the main window's peer, and JUCE hands it to the component with
        // keyboard focus. A field must therefore hold the focus before anything is typed.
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
        // Forty turns of 50 ms make the two seconds. The condition is tested before each turn, so
        // one that already holds costs no waiting; it is called again for the result and so must
        // be free of side effects.
        for (int i = 0; i < 40 && ! ready(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return ready();
    }
    static void WaitForPageSlide()
    {
        // Waits for the slide between pages, which the desktop's animator runs, for at most 250
        // turns of 20 ms, or five seconds. It reports nothing, so callers check the page's
        // position themselves.
        auto& animator = juce::Desktop::getInstance().getAnimator();
        for (int i = 0; i < 250 && animator.isAnimating(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    static void WaitForSlide()
    {
        // The inspector's own opening is followed through the main view and not the animator, for
        // at most two seconds.
        for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    void OpenInspector()
    {
        // A failed ASSERT in a helper returns from the helper alone; the calling test goes on.
        ASSERT_NE (gInspectorBtn, nullptr);
        PeerClick (gInspectorBtn, gInspectorBtn->getLocalBounds().getCentre());
        WaitForSlide();
        ASSERT_TRUE (gInfoPanel->isShowing());
    }
    static bool FocusWindow() { return GiveXFocus (*gMainWindow); }
    juce::File m_file;
    PeerMouse m_mouse { 1000 };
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
        // JUCE opens an existing file for appending, so the stream is set to the start and the old
        // content cut off. Otherwise a second run would add its picture after the first.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }

    CScore* s = gActiveScore;
    const int steps = s->GetUndoCount();
    // The X focus is needed before the click, since the name field can hold the keyboard focus
    // only in a focused window.
    ASSERT_TRUE (FocusWindow());
    PeerClick (&track.m_nameEdit, track.m_nameEdit.getLocalBounds().getCentre());
    ASSERT_TRUE (track.m_nameEdit.isBeingEdited());
    // The field counts as being edited as soon as its editor exists, but the focus may come later.
    // Keys sent before that would go elsewhere.
    ASSERT_TRUE (WaitFor ([&track] {
        auto* editor = track.m_nameEdit.getCurrentTextEditor();
        return editor != nullptr && editor->hasKeyboardFocus (true);
    })) << "the click opens the name for typing";
    // With all of "Flute" selected, the first letter typed replaces it; without this the new name
    // would mix with the old.
    track.m_nameEdit.getCurrentTextEditor()->selectAll();
    TypeText ("Oboe");
    Key (juce::KeyPress (juce::KeyPress::returnKey));
    // The whole name is one step, not one for each letter.
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Track");
    const juce::File saved = File ("saved.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    {
        // Reading the file into a second score shows that the name reached the document and not
        // just the field.
        CScore reopened;
        ASSERT_EQ (reopened.Open (saved, gArtist, {}), 0);
        EXPECT_EQ (reopened.GetTrack (0)->GetName (true), "Oboe");
        // Both globals are set to the score in the window again before the second one is
        // destroyed, so that the undo below works on the right document.
        gActiveScore = gMainScore = s;
    }
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (track.m_nameEdit.getText(), "Flute");

    // "Expressions" slides in from the right, "Track" back from the left. The slide runs by the
    // clock: where a page starts is read before the message loop runs again, which on a busy
    // machine may end the slide at once.
    const int w = gInfoPanel->getWidth() / 3;
    // The tabs share the width in thirds, and this is the middle of the third one: at a width of
    // 300, w is 100 and x is 250.
    PeerClickOnly (gInfoPanel, { 2 * w + w / 2, 9 });
    EXPECT_EQ (gInfoPanel->GetSelectedTab(), 2);
    EXPECT_GT (gInfoPanel->GetExpressionPage().getX(), 0);
    WaitForPageSlide();
    EXPECT_EQ (gInfoPanel->GetExpressionPage().getX(), 0);
    {
        const juce::Image shot = gInfoPanel->createComponentSnapshot (gInfoPanel->getLocalBounds());
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("inspector-expressions.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    PeerClickOnly (gInfoPanel, { w / 2, 9 });
    EXPECT_EQ (gInfoPanel->GetSelectedTab(), 0);
    EXPECT_LT (track.getX(), 0);
    WaitForPageSlide();
    EXPECT_EQ (track.getX(), 0);
}

TEST_F (InspectorPeerTest, TheVoiceTableOfAShownPartWritesThePartAndTheMainScore)
{
    CScore* main = gActiveScore;
    main->MakeDefaultParts();
    // Showing part 0 makes it the active score, so gActiveScore is read again on the next line,
    // while main keeps the full score.
    main->ShowPart (LayoutContextOf (main, gArtist, {}), 0, false);
    CScore* part = gActiveScore;
    ASSERT_NE (part, main);
    ASSERT_EQ (part->GetMainScore(), main);
    OpenInspector();
    CTrackInfoPanel& track = gInfoPanel->GetTrackPage();
    track.Refresh();
    CVoicePanel& table = track.m_voicePanel;
    ASSERT_TRUE (table.isShowing());
    CTrack* shown = part->GetTrack (0);
    // The part has track objects of its own; the unique id finds the matching one in the main
    // score. If the two were the same object, checking both below would prove nothing.
    CTrack* edited = main->FindTrackById (shown->m_uniqueId);
    ASSERT_NE (edited, nullptr);
    ASSERT_NE (edited, shown);
    // voice 1's cell of a column, scrolled into the port as a user does (the table is wider)
    const auto cell = [&track] (int column) {
        // Each call scrolls the table so that the column starts 20 pixels inside the port. The
        // point returned is relative to the table, so scrolling does not change it: the middle of
        // the column, half a row below the header.
        track.m_voicePort.setViewPosition (CVoicePanel::ColumnX (column) - 20, 0);
        return juce::Point<int> (CVoicePanel::ColumnX (column) + gVoiceColumnWidths[column] / 2,
                                 CVoicePanel::kHeaderHeight + CVoicePanel::kRowHeight / 2);
    };
    ASSERT_TRUE (FocusWindow());

    // a quick click on "Vol" opens a field holding the volume; typed and Return store it
    const int volume = juce::jmax (0, shown->GetVolume (0));
    PeerClick (&table, cell (5));
    ASSERT_TRUE (table.m_numeric.isBeingEdited()) << "the click opens a field";
    EXPECT_EQ (table.m_numeric.GetValue(), volume);
    ASSERT_TRUE (WaitFor ([&table] {
        auto* editor = table.m_numeric.getCurrentTextEditor();
        return editor != nullptr && editor->hasKeyboardFocus (true);
    }));
    table.m_numeric.getCurrentTextEditor()->selectAll();
    TypeText ("90");
    Key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (shown->GetVolume (0), 90);
    EXPECT_EQ (edited->GetVolume (0), 90) << "the main score's track too";

    // 3 typed into "Chan" stores channel 2 in both
    PeerClick (&table, cell (3));
    ASSERT_TRUE (table.m_numeric.isBeingEdited());
    ASSERT_TRUE (WaitFor ([&table] {
        auto* editor = table.m_numeric.getCurrentTextEditor();
        return editor != nullptr && editor->hasKeyboardFocus (true);
    }));
    table.m_numeric.getCurrentTextEditor()->selectAll();
    TypeText ("3");
    Key (juce::KeyPress (juce::KeyPress::returnKey));
    // The column counts channels from 1 and the track from 0, so 3 is stored as 2.
    EXPECT_EQ (shown->GetChannel (0), 2);
    EXPECT_EQ (edited->GetChannel (0), 2);

    // a press held 250 ms on "Pan" shows the 128 values; "10" stores pan 74 in both
    int items = 0;
    answer = [&items] (const TModalRequest& r) {
        if (r.kind != TModalRequest::kPopupMenu || r.menu == nullptr)
            return TModalAnswer {};
        for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
            ++items;
        // Item numbers start at 1 for pan 0, and the texts count from the centre, 64. Item 75 is
        // therefore pan 74, shown as 74 - 64 = 10.
        return TModalAnswer { 75, {} }; // the item showing 10
    };
    m_mouse.Pause();
    const auto pan = cell (6);
    Send (&table, pan, {});
    Send (&table, pan, juce::ModifierKeys::leftButtonModifier);
    // The button is still down here: waiting runs the message loop, which lets the hold time pass
    // and the menu open. The release follows only afterwards, as an earlier one would make this a
    // quick click.
    EXPECT_TRUE (WaitFor ([&items] { return items > 0; })) << "the hold opens the menu";
    Send (&table, pan, {});
    // An exact count also shows that the menu opened once; a second opening would bring it to 256.
    EXPECT_EQ (items, 128);
    EXPECT_EQ (shown->GetPan (0), 74);
    EXPECT_EQ (edited->GetPan (0), 74);
    EXPECT_TRUE (main->m_bModified);

    // closing the document offers to save what the table wrote; Cancel keeps it open
    part->ShowPart (LayoutContextOf (part, gArtist, {}), -2, false);
    ASSERT_EQ (gActiveScore, main);
    // Throws away the requests gathered so far, such as the pan menu, so that the count below
    // covers the closing alone.
    TakeRequests();
    // The answer 0 stands for Cancel, and CloseScore then returns false.
    answer = [] (const TModalRequest&) { return TModalAnswer { 0, {} }; };
    EXPECT_FALSE (gDocManager.CloseScore (false));
    const auto asked = TakeRequests();
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_TRUE (asked[0].startsWith ("Close Score|")) << asked[0];
    // Cleared so that the Cancel answer does not outlast the test body.
    answer = nullptr;
}

TEST_F (InspectorPeerTest, PizzDraggedOntoAStaffGoesInWithTheTracksPlayback)
{
    CScore* s = gActiveScore;
    CTrack* flute = s->GetTrack (0);
    TPlayback pizz {};
    // The track's settings are read, changed in two fields and written back, so the other fields
    // keep their values. This comes before the drag, because the inserted expression takes its
    // playback from the track.
    flute->GetExpression (3, &pizz);
    pizz.prgSwitch0 = 46;
    pizz.keySwitch0 = 25;
    flute->SetExpression (3, &pizz);
    OpenInspector();
    const int w = gInfoPanel->getWidth() / 3;
    PeerClick (gInfoPanel, { 2 * w + w / 2, 9 }); // "Expressions"
    WaitForPageSlide();
    CExpressionPanel& page = gInfoPanel->GetExpressionPage();
    // The same index as the track expression set above, which ties the button to those settings;
    // its text is checked below.
    CExprRadioBtn& button = page.m_exprButtons[3];
    ASSERT_TRUE (button.isShowing());
    ASSERT_EQ (button.getButtonText(), "pizz");

    // pressed, carried over the first staff's first measure and let go there
    CPagePane* pane = gScoreView->GetPagePane (0);
    ASSERT_NE (pane, nullptr);
    CBar* bar = s->GetBar (0);
    CStaff* staff = s->GetLine (0)->GetStaff (0);
    // The x comes from clock 0 of the first measure, through its slot, and the y from a staff
    // position on the first page. Both are in the page pane's coordinates.
    const juce::Point<int> onStaff (bar->SlotToX (bar->ClockToSlot (0, false), staff), staff->SPosToY (s->GetPage (0), 14, 0, 0));
    // The button that took the press keeps receiving the drag, so the target is expressed in its
    // coordinates, though it lies outside its bounds.
    const auto over = button.getLocalPoint (pane, onStaff);
    const auto from = button.getLocalBounds().getCentre();
    const auto down = juce::ModifierKeys::leftButtonModifier;
    const int steps = s->GetUndoCount();
    m_mouse.Pause();
    Send (&button, from, {});
    Send (&button, from, down);
    for (int step = 1; step <= 6; ++step)
    {
        // Multiplying before dividing makes the sixth step land exactly on the target: a distance
        // of 100 gives 16, 33, 50, 66, 83 and 100. The pause after each step lets the drag follow.
        Send (&button, from + (over - from) * step / 6, down);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }
    Send (&button, over, {});
    // The insertion may be carried out by the message loop after the release, so the test waits
    // for the undo count to change before checking it.
    RunUntil ([&] { return s->GetUndoCount() != steps; });
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Expression");
    std::vector<CExpression*> found;
    // Deleted items can still be in the lists and are passed over. The type is tested before the
    // cast, which is unchecked.
    const auto collect = [&found] (CScoreItem* it) {
        if (it->IsExpression() && ! it->IsDeleted() && static_cast<CExpression*> (it)->GetText() == "pizz")
            found.push_back (static_cast<CExpression*> (it));
    };
    // The first measure is searched on every track, not just the flute's, so that a second copy on
    // another staff would be found as well.
    for (int t = 0; t < s->GetNumTracks(); ++t)
    {
        CTrkBar* tb = s->GetTrkBar (t, 0);
        // GetNextItem moves the pointer on itself, starting from null, and returns false at the
        // end, so the loop has no step of its own.
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            collect (it);
    }
    // or the measure's own items, for an expression of the whole score
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        collect (it);
    ASSERT_EQ (found.size(), 1u);
    // The values 46 and 25 were put into the track above, so finding them here shows that the
    // expression was filled from the track's prgSwitch0 and keySwitch0.
    EXPECT_EQ (found[0]->m_playback.prgChg, 46) << "the track's program switch";
    EXPECT_EQ (found[0]->m_playback.ksPitch, 25) << "the track's key switch";
}
