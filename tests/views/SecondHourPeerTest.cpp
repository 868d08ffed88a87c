// Roads of a composer's second hour through the main window's peer: a fifth score asked for by a
// double click in the file browser, Delete Measure from the last measure through the menu and
// its dialog, and the transport's transposed-score button over an orchestra's clarinet.
#include "MainWindowPeerFixture.h"
#include "commands/CurrentRecords.h"
#include "PeerWaits.h"
#include "TestPaths.h"
#include "dialogs/CAddBarDlg.h"
#include "drawing/CArtist.h"
#include "panels/CBrowserView.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "items/CRawNote.h"
#include "items/CHead.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "views/CMainView.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

namespace
{
class SecondHourPeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        m_savedTools = gToolState;
        ResetToolState();
        MainWindowPeerTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowPeerTest::TearDown();
        gToolState = m_savedTools;
    }

    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // A press and a release (or `clicks` of them) at p in c's pixels, long after the last click.
    void PeerClick (juce::Component* c, juce::Point<int> p, int clicks = 1)
    {
        m_mouse.Click (*c, p, {}, clicks, PeerMouse::Approach::beside);
        Wait (100);
    }

    // A press and release at the centre of `c` through the dialog's own window.
    void ClickInDialog (CDialog& dlg, juce::Component& c)
    {
        m_mouse.ClickThrough (dlg.m_frame, c, c.getLocalBounds().getCentre());
        Wait (50);
    }

    // The first page as its pane paints it.
    static juce::Image PageImage()
    {
        CPagePane* pane = gScoreView->GetPagePane (0);
        juce::Image image (juce::Image::RGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        pane->paintEntireComponent (g, false);
        return image;
    }

    static int Differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        area = area.getIntersection (a.getBounds());
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }

    TToolState m_savedTools {};
};
} // namespace

// With four scores open a double click on a fifth in the browser says why it does not open, as
// New, Open and Import do; the four stay as they were.
TEST_F (SecondHourPeerTest, AFifthScoreDoubleClickedInTheBrowserSaysWhyItDoesNotOpen)
{
    for (const char* name : { "two.kstx", "three.kstx", "four.kstx" })
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile (name), false));
    ASSERT_EQ (gDocManager.GetNumScores(), 4);
    CScore* shown = gActiveScore;
    const juce::File folder = File ("files");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (m_file.copyFileTo (folder.getChildFile ("fifth.kstx")));

    PeerClick (gBrowserBtn, gBrowserBtn->getLocalBounds().getCentre());
    WaitForPanelSlides();
    ASSERT_TRUE (gBrowserView->isShowing());
    CFileTree& tree = gBrowserView->GetTree();
    tree.SetRoot (folder);
    for (int i = 0; i < 100 && tree.IsScanning(); ++i)
        Wait (20);
    Wait (200);
    juce::FileTreeComponent* files = tree.m_pTree;
    ASSERT_NE (files, nullptr);
    juce::TreeViewItem* row = nullptr;
    for (int i = 0; i < files->getNumRowsInTree(); ++i)
        if (auto* item = files->getItemOnRow (i); item != nullptr && item->getUniqueName().endsWith ("fifth.kstx"))
            row = item;
    ASSERT_NE (row, nullptr) << "the browser does not list the file";
    TakeRequests();
    PeerClick (files, row->getItemPosition (true).getCentre(), 2);

    const auto told = TakeRequests();
    ASSERT_EQ (told.size(), 1u) << "the double click said nothing";
    EXPECT_TRUE (told[0].startsWith ("Open|Four scores are open")) << told[0];
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
    EXPECT_EQ (gActiveScore, shown);
}

// Measures > Delete Measure with the cursor in the last of 13 measures (End): the real dialog
// proposes "13 to 13", and its Done leaves the first 12.
TEST_F (SecondHourPeerTest, DeleteMeasureFromTheLastMeasureProposesItAloneAndDeletesIt)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("thirteen.kstx", 2, 13), false));
    Wait (300);
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumBars(), 13);
    Key (juce::KeyPress (juce::KeyPress::endKey));
    ASSERT_EQ (s->GetCursor().m_bar, 12) << "End puts the cursor in the last measure";

    juce::String proposed;
    int dialogs = 0;
    answer = [&] (const TModalRequest& r) -> TModalAnswer {
        auto* dlg = dynamic_cast<CAddBarDlg*> (r.component);
        if (dlg == nullptr)
            return {};
        ++dialogs;
        EXPECT_EQ (r.title, "Delete Measure");
        dlg->m_frame.setVisible (true);
        Wait (100);
        proposed = dlg->m_from.getText() + " to " + dlg->m_to.getText();
        ClickInDialog (*dlg, dlg->m_doneBtn);
        dlg->m_frame.setVisible (false);
        return { dlg->m_endResult, {} };
    };
    const int steps = s->GetUndoCount();
    ASSERT_TRUE (Choose (MenuBarItem ("Measures", "Delete Measure")));
    answer = nullptr;
    ASSERT_EQ (dialogs, 1);
    EXPECT_EQ (proposed, "13 to 13");
    EXPECT_EQ (s->GetNumBars(), 12);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
}

// The transport's "Show Transposed Score" button over the orchestra template: a concert C
// entered in the clarinet is drawn a step higher under the clarinet's key, every staff keeps
// the clef it had (the cello's bass clef, the viola's alto clef), and a second click gives back
// the concert-pitch page.
TEST_F (SecondHourPeerTest, TheTransposedScoreButtonDrawsTheClarinetAtItsWrittenPitch)
{
    const juce::File orchestra = File ("Orchestra.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/Templates/Orchestra/Orchestra.kstx").copyFileTo (orchestra));
    ASSERT_TRUE (gDocManager.OpenScore (orchestra, false));
    Wait (300);
    CScore* s = gActiveScore;
    constexpr int kClarinet = 2;
    ASSERT_EQ (s->GetNumTracks(), 14);
    ASSERT_EQ (s->GetTrack (kClarinet)->GetName (true), "Clarinet");
    ASSERT_FALSE (s->m_bTransposed);

    // the tool panel's quarter (4), the pencil on the clarinet's staff at C above middle C
    PeerClick (gToolPanelBtn, gToolPanelBtn->getLocalBounds().getCentre());
    WaitForPanelSlides();
    ASSERT_TRUE (gToolPanel->isShowing());
    gMainWindow->getPeer()->handleKeyPress (juce::KeyPress ('4', {}, '4'));
    ASSERT_EQ (gCursorMode, kPencil);
    CBar* bar = s->GetBar (0);
    CLine* line = s->GetLine (0);
    const CPage* page = line->GetPage();
    PeerClick (gScoreView->GetPagePane (0),
               { bar->SlotToX (bar->ClockToSlot (0, false), bar->GetStaff (0)), line->GetStaff (kClarinet)->SPosToY (page, 1, 0, 0) });
    const auto firstNote = [s] () -> CRawNote* {
        CTrkBar* tb = s->GetTrkBar (kClarinet, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            if (! it->IsDeleted())
                return static_cast<CRawNote*> (it);
        return nullptr;
    };
    ASSERT_NE (firstNote(), nullptr) << "the pencil entered no note";
    const int concertSPos = firstNote()->GetHead (0)->sPos;
    ASSERT_EQ (firstNote()->GetHead (0)->pitch, 72);
    // the pointer rests on the button, where the pencil draws no note under it
    Send (gTransposeBtn, gTransposeBtn->getLocalBounds().getCentre(), {});
    Wait (300);
    const juce::Image concert = PageImage();
    ASSERT_EQ (line->GetStaff (kClarinet)->GetKey(), 0) << "C major";

    // a staff's clef: from its left end, three and a half spaces, a space above and below it
    const auto clefArea = [line] (int track) {
        CStaff* st = line->GetStaff (track);
        const CPage* page = line->GetPage();
        const int space = std::abs (st->SPosToY (page, 2, 0, 0) - st->SPosToY (page, 0, 0, 0));
        const int top = std::min (st->SPosToY (page, 10, 0, 0), st->SPosToY (page, -10, 0, 0));
        return juce::Rectangle<int> (st->GetLeft (page), top, space * 7 / 2, space * 10);
    };
    PeerClick (gTransposeBtn, gTransposeBtn->getLocalBounds().getCentre());
    Wait (300);
    EXPECT_TRUE (s->m_bTransposed);
    ASSERT_NE (firstNote(), nullptr);
    EXPECT_EQ (firstNote()->GetHead (0)->sPos, concertSPos + 1) << "a clarinet in B flat reads a major second up";
    EXPECT_EQ (line->GetStaff (kClarinet)->GetKey(), 9) << "D major (keys: 0 C, 1 to 7 flats, 8 to 14 sharps)";
    const juce::Image written = PageImage();
    {
        juce::FileOutputStream out (juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("transposed-orchestra.png")); // for review
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (written, out);
    }
    for (int t = 0; t < s->GetNumTracks(); ++t)
        EXPECT_EQ (Differing (concert, written, clefArea (t)), 0) << s->GetTrack (t)->GetName (true) << "'s clef changed";
    const auto staffBand = [line] (int track) {
        CStaff* st = line->GetStaff (track);
        const CPage* page = line->GetPage();
        const int top = std::min (st->SPosToY (page, 10, 0, 0), st->SPosToY (page, -10, 0, 0));
        return juce::Rectangle<int> (0, top, 100000, std::abs (st->SPosToY (page, 10, 0, 0) - st->SPosToY (page, -10, 0, 0)));
    };
    EXPECT_GT (Differing (concert, written, staffBand (kClarinet)), 30) << "the clarinet's staff is drawn as before";

    PeerClick (gTransposeBtn, gTransposeBtn->getLocalBounds().getCentre());
    Wait (300);
    EXPECT_FALSE (s->m_bTransposed);
    EXPECT_EQ (firstNote()->GetHead (0)->sPos, concertSPos);
    EXPECT_EQ (Differing (concert, PageImage(), concert.getBounds()), 0) << "the concert-pitch page does not come back";
}
