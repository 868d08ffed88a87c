/*
 * Checks how a selection keeps its range, counts and flags, how a cruise walks the selected items
 * by voice and staff, and how a task enlarges its repaint rectangles. The fixture builds eight
 * bars and publishes the score through gActiveScore. Cruise tests place notes, select them, call
 * BeginCruise and then run the task, either directly with Execute or through the score with
 * DoTask, which also records an undo step. Selecting has to come before the run, since the cruise
 * works on what is selected.
 */
#include <gtest/gtest.h>
#include <set>
#include "commands/CDocManager.h"
#include "score/TrkBarPassFixture.h"
#include "tasks/CCruise.h"
#include "tasks/CSelect.h"

namespace
{
// Records the (voice, staff pass) of every item handed to DoItem.
struct RecordingCruise : CCruise
{
    std::vector<std::pair<int, int>> seen;
    // A set, so a staff pass met again in another voice counts once. EndVoice fills it, not
    // DoItem, which lets passes without a selected item be seen too.
    std::set<int> passes;
    void DoItem() override
    {
        seen.push_back ({ m_curVoice, m_curStaff });
        CCruise::DoItem();
    }
    void EndVoice() override { passes.insert (m_curStaff); }
};

struct SelectTest : TrkBarPassTest
{
    void SetUp() override
    {
        MakeBars (8);
        gActiveScore = score.get();
    }
    void TearDown() override
    {
        gActiveScore = nullptr;
        TrkBarPassTest::TearDown();
    }
    CSelect& Sel() { return *score->GetSelection(); }
};
} // namespace

TEST_F (SelectTest, RangeTakesTheCornersOfTheOutermostItems)
{
    CNote* n5 = Note (5, 480, 0, 60);
    CNote* n3 = Note (3, 960, 0, 62);
    CNote* n7 = Note (7, 1440, 0, 64);
    // The bars go in as 5, 3, 7, with the lowest in the middle: taking the first item added as the
    // start would give 5 instead of 3.
    for (auto [n, b] : { std::pair { n5, 5 }, { n3, 3 }, { n7, 7 } })
        Sel().AddItem (n, CSelect::kAllParts, Bar (b), false);
    EXPECT_EQ (Sel().m_start.bar, 3);
    EXPECT_EQ (Sel().m_end.bar, 7);
    EXPECT_EQ (Sel().m_start.clock, 960);
    EXPECT_EQ (Sel().m_start.slot, n3->m_slot);
    EXPECT_EQ (Sel().m_end.clock, 1440);
    EXPECT_EQ (Sel().m_end.slot, n7->m_slot);
    EXPECT_EQ (Sel().m_numSelected, 3);
    EXPECT_EQ (Sel().m_numNotes, 3);
    int first = 0, last = 0;
    EXPECT_TRUE (Sel().GetBarRange (first, last));
    EXPECT_EQ (first, 3);
    EXPECT_EQ (last, 7);
    EXPECT_EQ (Sel().GetFirstSelectedItem (nullptr), n3);

    // two items of one measure, the later first: the end keeps the later one
    Sel().DeselectAll();
    Note (2, 0, 0, 60);
    Note (2, 960, 0, 60);
    CNote* a = Notes (2)[0];
    CNote* b = Notes (2)[1];
    Sel().AddItem (b, CSelect::kAllParts, Bar (2), false);
    Sel().AddItem (a, CSelect::kAllParts, Bar (2), false);
    EXPECT_EQ (Sel().m_start.clock, 0);
    EXPECT_EQ (Sel().m_end.clock, 960);
}

TEST_F (SelectTest, DeselectAllClearsFlagsAndTheRange)
{
    CNote* n = Note (1, 0, 0, 60);
    Sel().SelectTrkBar (0, -32767, 1);
    EXPECT_TRUE (n->IsSelected());
    EXPECT_EQ (Sel().CountSelectedTrkBars(), 1);
    EXPECT_FALSE (Sel().DeselectAll());
    EXPECT_FALSE (n->IsSelected());
    EXPECT_EQ (Sel().CountSelectedTrkBars(), 0);
    EXPECT_EQ (Sel().m_start.bar, CSelect::kUnsetStart);
    EXPECT_EQ (Sel().m_end.bar, -1);
    // These stay uninitialised: with nothing selected only the false return counts, and the two
    // numbers must not be read.
    int first, last;
    EXPECT_FALSE (Sel().GetBarRange (first, last));

    CScore empty;
    EXPECT_TRUE (empty.GetSelection()->DeselectAll());
}

TEST_F (SelectTest, SelectAllFlagsEveryStaffAndItem)
{
    Note (0, 0, 0, 60);
    Note (6, 0, 0, 60);
    Sel().SelectTracks (0, 0, score->GetNumTracks() - 1, 8, false);
    EXPECT_EQ (Sel().m_numSelected, 2);
    EXPECT_EQ (Sel().CountSelectedTrkBars(), 8);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (Bar (3)->m_staffSelected[s], 1);
}

TEST_F (SelectTest, CruiseWalksOnlyTheVoicesItShould)
{
    for (int v = 0; v < 4; ++v)
        Note (1, v * 480, 0, 60, 0, v);
    const auto run = [&] (bool allVoices, int cursorVoice)
    {
        TScoreCursor c = score->GetCursor();
        c.m_bAllVoices = allVoices ? 1 : 0;
        c.m_voice = cursorVoice;
        score->SetCursor (c);
        for (CNote* n : Notes (1))
            Sel().AddItem (n, CSelect::kAllParts, Bar (1), false);
        auto task = std::make_unique<RecordingCruise>();
        task->BeginCruise (score.get(), "Walk", 0, 0);
        task->SetAutoDeselect (true);
        task->Execute();
        std::vector<int> voices;
        for (auto [v, s] : task->seen)
            voices.push_back (v);
        return voices;
    };
    // With one voice the walk takes the cursor's voice alone. With all voices it starts at the
    // cursor's voice and goes up, so 2 gives 2 and 3, while 0 gives 0 to 3.
    EXPECT_EQ (run (false, 2), std::vector<int> ({ 2 }));
    EXPECT_EQ (run (true, 2), std::vector<int> ({ 2, 3 }));
    EXPECT_EQ (run (true, 0), std::vector<int> ({ 0, 1, 2, 3 }));
}

TEST_F (SelectTest, OssiaGivesEightStaffPasses)
{
    Note (2, 0, 0, 60);
    Bar (2)->m_ossiaAbove = 1;
    Sel().SelectTrkBar (0, -32767, 2);
    RecordingCruise task;
    task.BeginCruise (score.get(), "Walk", 0, 0);
    task.Execute();
    EXPECT_EQ (task.passes.size(), 8u);
    Bar (2)->m_ossiaAbove = 0;
}

TEST_F (SelectTest, UndoneCruiseLeavesTheItemsUnselected)
{
    struct Raise : CCruise
    {
        // Adding 0 leaves the clock as it is; SetChanged (true) is what reports an edit, and the
        // test expects one undo step from it.
        void DoItem() override { static_cast<CNote*> (m_pCurItem)->m_clock += 0; SetChanged (true); }
    };
    CNote* n = Note (4, 0, 0, 60);
    Sel().AddItem (n, CSelect::kAllParts, Bar (4), false);
    auto* task = new Raise();
    task->BeginCruise (score.get(), "Raise", 0, 0);
    score->DoTask (task);
    ASSERT_EQ (score->GetUndoCount(), 1);
    // Looked up again after each step instead of through n, which may be stale once the task or an
    // undo has replaced the measure's items.
    EXPECT_FALSE (Notes (4)[0]->IsSelected());
    score->Undo();
    EXPECT_FALSE (Notes (4)[0]->IsSelected());
    score->Redo();
    EXPECT_FALSE (Notes (4)[0]->IsSelected());
}

TEST_F (SelectTest, RepaintGrowsATrackBarByHalfItsHeightAndAnInch)
{
    score->m_zoomPct = 100;
    std::vector<std::vector<TRepaintRec>> painted;
    gDocManager.SetRepaintSpy ([&] (const std::vector<TRepaintRec>& r) { painted.push_back (r); });
    CScoreTask task;
    task.Begin (score.get(), "Repaint");
    task.AddTrkBarNumRect (0, 2);
    task.AddPageRect ({ 10, 10, 5, 5 }, 0);
    task.AddPageRect ({ 30, 40, 5, 5 }, 0); // a second one for the page widens the first
    CTrkBar* tb = Bar (2);
    tb->LinkChain();
    const TRect r = tb->GetRect();
    task.Update();
    // The spy writes to the local painted by reference, so it has to be removed before this test
    // returns.
    gDocManager.SetRepaintSpy ({});
    ASSERT_GE (task.GetRepaintList().size(), 2u);
    const int inch = 1200 * 125 / 1600;
    ASSERT_EQ (inch, 93);
    const TRepaintRec& e = task.GetRepaintList()[0];
    ASSERT_GT (r.h, 0);
    ASSERT_GT (r.w, 0);
    EXPECT_EQ (e.y, r.y - r.h / 2 - inch);
    // r.h / 2 is cut to a whole number for each side, so the growth is not simply r.h: a height of
    // 41 gains 20 above and 20 below.
    EXPECT_EQ (e.h, r.h + 2 * (r.h / 2) + 2 * inch);
    EXPECT_EQ (e.x, r.x - inch);
    const TRepaintRec& p = task.GetRepaintList().back();
    EXPECT_EQ (p.x, 10 - inch);
    // The two page rectangles span x 10 to 35 and y 10 to 45, so their union is 25 by 35; with 93
    // on each side it becomes 211 by 221.
    EXPECT_EQ (p.w, 25 + 2 * inch);
    EXPECT_EQ (p.h, 35 + 2 * inch);
    ASSERT_EQ (painted.size(), 1u);
    EXPECT_EQ (painted[0].size(), 1u); // one page, one merged rectangle
}
