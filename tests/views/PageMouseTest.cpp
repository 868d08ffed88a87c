// The page's mouse road: presses, drags and releases on a page pane select, drag notes and
// leave undo entries as a user's mouse would.
#include "MainViewFixture.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/TInsertRecord.h"
#include "tasks/CSelect.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "../items/NoteFixture.h"

namespace
{
class PageMouseTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        m_mode = gCursorMode;
        gCursorMode = 0;
    }
    void TearDown() override
    {
        gCursorMode = m_mode;
        gDragRect = {};
        gDragTask = nullptr;
        gScreenArtist.SetGraphics (nullptr);
        MainViewTest::TearDown();
    }

    // One treble track of two measures: E4 and G4 quarters at beats 1 and 3 of bar 1.
    CScore* OpenNotes()
    {
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (1, 2, true));
        CTrkBar* tb = s.GetTrkBar (0, 0);
        gTrkBar = tb;
        for (auto [clock, sPos, pitch] : { std::tuple { 0, -4, 64 }, std::tuple { 960, -2, 67 } })
        {
            auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
            TInsertRecord rec;
            rec.clock = clock;
            rec.slot = clock * 1024 / 1920;
            rec.sPos = sPos;
            rec.pitch = pitch;
            n->IBarItemAt (rec);
            n = AddChordHeads (*tb, n, { sPos });
            n->GetHead (0)->pitch = (uint8_t) pitch;
        }
        gTrkBar = tb;
        tb->FillGaps ({ 0, 0 }, -1, false, true, 0x7fff);
        tb->RedoSlots (0, 0x7fff);
        s.GetBar (0)->BuildBeatChart (true);
        const juce::File f = File ("Notes.kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        CPagePane* pane = Pane();
        juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        pane->paintEntireComponent (g, false); // presses count only after the first paint
        return gActiveScore;
    }
    static CPagePane* Pane() { return gScoreView->GetPagePane (0); }
    static std::vector<CNote*> Notes()
    {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, 0)->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    }
    static juce::Point<int> HeadOf (CNote* n)
    {
        gArtist->SetGraphics (GetMeasureGraphics());
        gActiveScore->GetTrkBar (0, 0)->LinkChain();
        const TRect r = n->GetExtraRect (0);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    static juce::MouseEvent At (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                juce::Point<int> down = { -1, -1 }, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        CPagePane* c = Pane();
        const auto d = down.x < 0 ? p : down;
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, c, c, now, d.toFloat(), now, clicks, false);
    }
    static void Click (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        Pane()->mouseDown (At (p, mods));
        Pane()->mouseUp (At (p, mods));
    }
    int m_mode = 0;
};
} // namespace

TEST_F (PageMouseTest, ClicksSelectShiftAddsAndPaperDeselects)
{
    OpenNotes();
    auto notes = Notes();
    ASSERT_EQ (notes.size(), 2u);
    const auto first = HeadOf (notes[0]), second = HeadOf (notes[1]);
    Click (first);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());

    Click (second, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_TRUE (Notes()[1]->GetHead (0)->IsSelected());

    CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
    Click ({ first.x, st->GetTopLineY (0) - 6 * (int) st->GetSpaceSize (0) });
    EXPECT_FALSE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());
}

TEST_F (PageMouseTest, APressWithinTwoPixelsLeavesNoUndoEntry)
{
    CScore* s = OpenNotes();
    const auto p = HeadOf (Notes()[0]);
    const int undo = s->GetUndoCount();
    Pane()->mouseDown (At (p));
    Pane()->mouseDrag (At (p + juce::Point<int> (2, -2), juce::ModifierKeys::leftButtonModifier, p));
    Pane()->mouseUp (At (p + juce::Point<int> (1, -1), {}, p));
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
    EXPECT_EQ (gDragTask, nullptr);
}

TEST_F (PageMouseTest, DraggingE4UpMakesF4WithAnUndoEntry)
{
    CScore* s = OpenNotes();
    const auto p = HeadOf (Notes()[0]);
    const float space = s->GetLine (0)->GetStaff (0)->GetSpaceSize (0);
    Pane()->mouseDown (At (p));
    auto q = p;
    for (int i = 0; (float) i < space; ++i)
    {
        q.y -= 1;
        Pane()->mouseDrag (At (q, juce::ModifierKeys::leftButtonModifier, p));
    }
    Pane()->mouseUp (At (q, {}, p));
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 65);
    EXPECT_EQ (Notes()[0]->GetHead (0)->sPos, -3);
    EXPECT_EQ (s->GetUndoText(), "Undo Drag");
    s->Undo();
    EXPECT_EQ (Notes()[0]->GetHead (0)->pitch, 64);
}

TEST_F (PageMouseTest, ARubberBandSelectsWhatItMeets)
{
    OpenNotes();
    const auto a = HeadOf (Notes()[0]), b = HeadOf (Notes()[1]);
    CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
    const juce::Point<int> from { a.x - 20, st->GetTopLineY (0) - 5 * (int) st->GetSpaceSize (0) };
    Pane()->mouseDown (At (from));
    const juce::Point<int> to { (a.x + b.x) / 2, st->GetBottomLineY (0) + 30 };
    for (int i = 1; i <= 4; ++i)
        Pane()->mouseDrag (At (from + (to - from) * i / 4, juce::ModifierKeys::leftButtonModifier, from));
    EXPECT_EQ (gDragRect.getWidth(), to.x - from.x);
    Pane()->mouseUp (At (to, {}, from));
    EXPECT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    EXPECT_FALSE (Notes()[1]->GetHead (0)->IsSelected());
    EXPECT_TRUE (gDragRect.isEmpty()); // the band goes with the release
}

TEST_F (PageMouseTest, AMiddleClickCopiesTheSelectionAndPastesItThere)
{
    CScore* s = OpenNotes();
    Click (HeadOf (Notes()[0]));
    ASSERT_TRUE (Notes()[0]->GetHead (0)->IsSelected());
    CBar* second = s->GetBar (1);
    CStaff* st = s->GetLine (0)->GetStaff (0);
    const juce::Point<int> p { second->GetLeft() + 4, st->GetStaffY (0) };
    Click (p, juce::ModifierKeys::middleButtonModifier);
    EXPECT_TRUE (s->GetUndoText().contains ("Paste")) << s->GetUndoText();
    CScoreItem* it = nullptr;
    EXPECT_TRUE (s->GetTrkBar (0, 1)->GetNextNoteAll (it));
}
