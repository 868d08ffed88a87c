// An item's dialog as a user opens it: the main window on the X display with the marks
// fixture, a double click on a dynamic through the window's peer, the dialog answered, then
// Ctrl+Z through the peer.
#include "commands/CurrentRecords.h"
#include "score/TItemPlace.h"
#include "commands/ProgramLayoutContext.h"
#include "support/FixturePlace.h"
#include "support/MeasuringArtist.h"
#include "MainWindowPeerFixture.h"
#include "TestPaths.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "controls/CChooseDynamic.h"
#include "dialogs/CDynamicDlg.h"
#include "dialogs/CLineMapBarDlg.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CHitPoint.h"
#include "items/CGlissando.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/CSlur.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "score/TLayoutContext.h"

namespace
{
constexpr int kMf = 5, kF = 6;

class ItemDialogPeerTest : public MainWindowPeerTest
{
protected:
    ItemDialogPeerTest() : MainWindowPeerTest ("marks.kstx") {}
    void DoubleClick (juce::Point<int> p) { m_mouse.Click (*gScoreView->GetPagePane (0), p, {}, 2); }
    void Key (const juce::KeyPress& k)
    {
        gMainWindow->getPeer()->handleKeyPress (k);
        gMainWindow->getPeer()->handleKeyUpOrDown (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    static std::vector<CDynamic*> Marks (int track)
    {
        std::vector<CDynamic*> out;
        for (int b = 0; b < gActiveScore->GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (track, b)->GetNextItem (it, DYNAMIC_OBJ);)
                out.push_back (static_cast<CDynamic*> (it));
        return out;
    }

    juce::File m_file;
};

// The first page as the page view paints it.
juce::Image PageImage()
{
    CPagePane* pane = gScoreView->GetPagePane (0);
    juce::Image image (juce::Image::RGB, pane->getWidth(), pane->getHeight(), true);
    juce::Graphics g (image);
    pane->paintEntireComponent (g, false);
    return image;
}

// Pixels that differ between two images inside an area.
int Differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

class MarksFixtureTest : public DocManagerTest
{
};
} // namespace

TEST_F (ItemDialogPeerTest, ADoubleClickedMfMadeFInThisTrackIsOneUndoStep)
{
    CScore* s = gActiveScore;
    const std::vector<CDynamic*> marks = Marks (0);
    ASSERT_EQ (marks.size(), 8u) << "the fixture's mf in every measure of track 1";
    ASSERT_EQ (Marks (1).size(), 0u);
    CMeasuringArtist artist (*s);
    const TRect r = marks[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), &artist));
    const juce::Point<int> mark (r.x + r.w / 2, r.y + r.h / 2);
    // a first click puts the cursor there (the document keeps the cursor's place)
    m_mouse.Click (*gScoreView->GetPagePane (0), mark);
    gDocManager.DeselectAll();
    const int steps = s->GetUndoCount();
    const juce::MemoryBlock before = SavedBytes (s);
    int dialogs = 0;
    answer = [&dialogs] (const TModalRequest& req) {
        if (dynamic_cast<CChooseDynamic*> (req.component) != nullptr)
            return TModalAnswer { kF + 1, {} };
        auto* d = dynamic_cast<CDynamicDlg*> (req.component);
        if (d == nullptr)
            return TModalAnswer {};
        ++dialogs;
        EXPECT_EQ (req.title, "Edit Dynamic");
        d->buttonClicked (&d->m_markBtn);
        d->m_inTrack.setToggleState (true, juce::dontSendNotification);
        d->buttonClicked (&d->m_inTrack);
        d->buttonClicked (&d->m_doneBtn);
        return TModalAnswer { d->m_endResult, {} };
    };
    DoubleClick (mark);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    answer = nullptr;
    ASSERT_EQ (dialogs, 1);
    for (CDynamic* d : Marks (0))
        EXPECT_EQ (d->GetKind(), kF);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Edit Dynamic");
    EXPECT_EQ (s->GetUndoCount(), steps + 1);

    // Ctrl+Z gives the original bytes back
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (CTaskRunner::GetRedoText (*s), "Redo Edit Dynamic");
    for (CDynamic* d : Marks (0))
        EXPECT_EQ (d->GetKind(), kMf);
    gDocManager.DeselectAll();
    EXPECT_EQ (SavedBytes (s), before);
    // and the edit changed nothing but the marks' kind
    CTaskRunner::Redo (*s);
    for (CDynamic* d : Marks (0))
        d->SetKind (kMf);
    gDocManager.DeselectAll();
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (ItemDialogPeerTest, AStaffMapFromHalfTheMeasureRedrawsOnlyItsRightHalf)
{
    CScore* s = gActiveScore;
    gDocManager.SetCurrentPosition (true, 1, 5, 0);
    const juce::Image before = PageImage();
    int dialogs = 0;
    answer = [&dialogs] (const TModalRequest& r) {
        auto* d = dynamic_cast<CLineMapBarDlg*> (r.component);
        if (d == nullptr)
            return TModalAnswer {};
        ++dialogs;
        d->m_start.SetValue (50);
        for (int row : { 5, 6, 8, 9 }) // the middle line alone
            d->m_box.ToggleRow (row);
        d->buttonClicked (&d->m_doneBtn);
        return TModalAnswer { d->m_endResult, {} };
    };
    gScoreView->GetPagePane (0)->DoPageMenuResult (13, {}); // the page menu's "Staff Map..."
    answer = nullptr;
    ASSERT_EQ (dialogs, 1);
    ASSERT_EQ (s->GetTrkBar (1, 5)->m_lineMap, 256);
    gDocManager.DeselectAll(); // the mapped track bar is left selected
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const juce::Image after = PageImage();
    const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("staff-map-half.png");
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat().writeImageToStream (after, stream);

    CBar* bar = s->GetBar (5);
    CStaff* staff = bar->GetLine()->GetStaff (1);
    const CPage* page = bar->GetPage();
    const int top = staff->GetTopLineY (page, 0) - 2, bottom = staff->GetBottomLineY (page, 0) + 3;
    const int mid = bar->SlotToX (512, staff);
    const juce::Rectangle<int> left (bar->GetContentLeft() + 2, top, mid - 6 - bar->GetContentLeft(), bottom - top);
    const juce::Rectangle<int> right (mid + 6, top, bar->GetRight() - 4 - mid - 6, bottom - top);
    ASSERT_GT (left.getWidth(), 10);
    ASSERT_GT (right.getWidth(), 10);
    EXPECT_EQ (Differing (before, after, left), 0) << "the left half keeps its five lines";
    EXPECT_GT (Differing (before, after, right), 0) << "the right half draws the middle line only";
}

// Writes tests/fixtures/score/marks.kstx again: 2 tracks, 8 measures, an mf in every measure
// of track 1, a hairpin, a glissando, a slur, a segno, an end repeat, an ending and a harp
// marking.
TEST_F (MarksFixtureTest, DISABLED_WriteMarksFixture)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 2, 8, true));
    const auto place = [&s] (int type, int track, int bar, int clock) {
        auto* it = static_cast<CBarItem*> (s.GetTrkBar (track, bar)->CreateItem (type, clock, true));
        it->IBarItem (0, clock, clock * 1024 / 1920);
        return it;
    };
    for (int b = 0; b < 8; ++b)
    {
        auto* d = static_cast<CDynamic*> (place (DYNAMIC_OBJ, 0, b, 0));
        d->SetKind (kMf);
        d->SetValue (80);
        d->SetCtrlNum (7); // as the program places a velocity mark
    }
    auto* h = static_cast<CHairpin*> (place (HAIRPIN_OBJ, 1, 0, 0));
    h->SetEnd (1, 512, 0);
    h->SetDefaultVelocities();
    static_cast<CGlissando*> (place (GLISSANDO_OBJ, 1, 2, 0))->SetEnd (0, 700, 2);
    static_cast<CSlur*> (place (SLUR_OBJ, 1, 3, 0))->SetEnd (0, 800, 3);
    CTextJumper segno;
    segno.InitJumper (CJumper::kSegno, LayoutContextOf (&s, gArtist, {}));
    s.GetBar (1)->AddItem (&segno);
    CJumper repeat;
    repeat.InitJumper (CJumper::kRepeat, LayoutContextOf (&s, gArtist, {}));
    repeat.m_numPasses = 2;
    s.GetBar (4)->AddItem (&repeat);
    s.GetBar (4)->SetRightType (3);
    CEnding ending;
    ending.InitJumper (CJumper::kFirstEnding, LayoutContextOf (&s, gArtist, {}));
    ending.m_numPasses = 1;
    ending.SetText ("1.");
    s.GetBar (4)->AddItem (&ending);
    place (HARPPED_OBJ, 1, 6, 0);
    const juce::File f = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/marks.kstx");
    ASSERT_EQ (s.Save (f.getFullPathName()), 0);
}

namespace
{
// The first jumper of `bar` that is not an ending.
CScoreItem* FirstMarkerOf (CBar* bar)
{
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        if (it->IsJumper() && ! it->IsEnding())
            return it;
    return nullptr;
}

juce::Point<int> CentreOfRect (const TRect& r) { return { r.x + r.w / 2, r.y + r.h / 2 }; }
} // namespace

// What a measure holds of its own answers a click: a double click on the segno opens its
// dialog, one on the end repeat's barline "Edit Repeat", one on a video hit point the hit
// point's dialog; the dialogs are left with Cancel and nothing changes.
TEST_F (ItemDialogPeerTest, ADoubleClickOnAMeasuresMarksOpensTheirDialogs)
{
    CScore* s = gActiveScore;
    CMeasuringArtist artist (*s);
    CScoreItem* segno = FirstMarkerOf (s->GetBar (1));
    ASSERT_NE (segno, nullptr) << "the fixture's segno in measure 2";
    const juce::Point<int> segnoAt = CentreOfRect (segno->GetRect (FixturePlace (*s->GetTrkBar (0, 1), &artist)));
    CBar* repeatBar = s->GetBar (4);
    ASSERT_TRUE (repeatBar->HasEndRepeat());
    CStaff* top = repeatBar->GetLine()->GetStaff (0);
    const CPage* page = repeatBar->GetPage();
    const juce::Point<int> repeatAt (repeatBar->GetRight() - (int) top->GetSpaceSize (s, 0) / 2,
                                     (top->GetTopLineY (page, -1) + top->GetBottomLineY (page, -1)) / 2);
    // a hit point two thirds into the score's time, on the time-code line
    CHitPoint hp;
    hp.SetText ("Cue");
    hp.m_videoPosition = s->GetTimeAt (6, 0);
    s->AddHitPoint (hp);
    CHitPoint placed;
    ASSERT_TRUE (s->GetBar (6)->PlaceHitPoint (0, placed));
    const juce::Point<int> hitPointAt = CentreOfRect (placed.GetRect (FixturePlace (*s->GetTrkBar (0, 6), &artist)));
    gScoreView->GetPagePane (0)->repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const juce::MemoryBlock before = SavedBytes (s);
    const int steps = s->GetUndoCount();
    struct TCase
    {
        juce::Point<int> at;
        const char* title;
    };
    const TCase cases[] = { { segnoAt, "Navigation Marker" }, { repeatAt, "Edit Repeat" }, { hitPointAt, "Hit Point" } };
    for (const TCase& c : cases)
    {
        m_requests.clear();
        answer = [] (const TModalRequest&) { return TModalAnswer {}; };
        DoubleClick (c.at);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        answer = nullptr;
        ASSERT_EQ (m_requests.size(), 1u) << c.title << " at " << c.at.toString();
        EXPECT_TRUE (m_requests[0].title.containsIgnoreCase (c.title)) << m_requests[0].title;
    }
    gDocManager.DeselectAll();
    EXPECT_EQ (s->GetUndoCount(), steps);
    EXPECT_EQ (SavedBytes (s), before);
}

// The measure number at a system's start is dragged down by the mouse; Ctrl+Z puts it back.
TEST_F (ItemDialogPeerTest, AMeasureNumberIsDraggedAndTheDragIsUndone)
{
    CScore* s = gActiveScore;
    CBarNumber number; // the default: a number at each system's start
    s->GetBar (0)->SetBarNumberItem (&number);
    s->Renumber (false); // the measures after it refer to it
    gScoreView->GetPagePane (0)->repaint();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    CMeasuringArtist artist (*s);
    CBar* first = s->GetBar (0);
    auto* item = static_cast<CBarNumber*> (CBarNumber::GetRulingItem (first, true));
    ASSERT_NE (item, nullptr);
    const TRect r = item->GetNumberRect (artist, first, 0, item->GetNumberText (0, 0));
    ASSERT_GT (r.w, 0);
    const juce::Point<int> from = CentreOfRect (r);
    const int vBefore = first->m_measureNumber.vOffset;
    // a first click puts the cursor there (the document keeps the cursor's place)
    m_mouse.Click (*gScoreView->GetPagePane (0), from);
    gDocManager.DeselectAll();
    const juce::MemoryBlock before = SavedBytes (s);

    m_mouse.Drag (*gScoreView->GetPagePane (0), from, from + juce::Point<int> (0, 20), 10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // (saving builds the measure array anew)
    EXPECT_GT (s->GetBar (0)->m_measureNumber.vOffset, vBefore + 100) << "dragged 20 pixels down";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Drag");

    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (s->GetBar (0)->m_measureNumber.vOffset, vBefore);
    gDocManager.DeselectAll();
    EXPECT_EQ (SavedBytes (s), before);
}
