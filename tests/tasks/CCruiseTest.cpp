/*
 * Exercises the selection walk of the cruise tasks: the voices and staff passes it visits, the
 * selection state after undo and redo, the merging of repaint areas, and text measuring with no
 * paint under way. Small subclasses override the walk's hooks to record what it reaches. Most
 * tests select items, call BeginCruise and run Execute directly; the undo test goes through the
 * runner, and the repaint test uses a plain CScoreTask.
 */
#include <gtest/gtest.h>
#include <set>
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "score/CSelect.h"
#include "score/TrkBarPassFixture.h"
#include "tasks/CCruise.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Records the (voice, staff pass) of every item handed to DoItem.
struct RecordingCruise : CCruise
{
    std::vector<std::pair<int, int>> seen;
    // A set, so a staff pass that ends several voices counts once.
    std::set<int> passes;
    void DoItem() override
    {
        seen.push_back ({ m_curVoice, m_curStaff });
        CCruise::DoItem();
    }
    void EndVoice() override { passes.insert (m_curStaff); }
};

struct CruiseTest : TrkBarPassTest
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

TEST_F (CruiseTest, CruiseWalksOnlyTheVoicesItShould)
{
    for (int v = 0; v < 4; ++v)
        Note (1, v * 480, 0, 60, 0, v);
    const auto run = [&] (bool allVoices, int cursorVoice)
    {
        TScoreCursor c = score->GetCursor();
        c.m_bAllVoices = allVoices ? 1 : 0;
        c.m_voice = cursorVoice;
        score->SetCursor (c);
        // Selected afresh on each call, because the walk below runs with automatic deselection on.
        for (CNote* n : Notes (1))
            Sel().AddItem (n, CSelect::kAllParts, Bar (1), nullptr);
        auto task = std::make_unique<RecordingCruise>();
        task->BeginCruise (score.get(), "Walk", 0, 0);
        task->SetAutoDeselect (true);
        task->Execute();
        std::vector<int> voices;
        for (auto [v, s] : task->seen)
            voices.push_back (v);
        return voices;
    };
    EXPECT_EQ (run (false, 2), std::vector<int> ({ 2 }));
    // With all voices on, the walk starts at the cursor's voice and goes up, so voice 2 gives 2
    // and 3, and voice 0 gives all four.
    EXPECT_EQ (run (true, 2), std::vector<int> ({ 2, 3 }));
    EXPECT_EQ (run (true, 0), std::vector<int> ({ 0, 1, 2, 3 }));
}

TEST_F (CruiseTest, OssiaGivesEightStaffPasses)
{
    Note (2, 0, 0, 60);
    Bar (2)->m_ossiaAbove = 1;
    Sel().SelectTrkBar (0, -32767, 2);
    RecordingCruise task;
    task.BeginCruise (score.get(), "Walk", 0, 0);
    task.Execute();
    // One note yields eight passes, so EndVoice is also reached on passes that have no item.
    EXPECT_EQ (task.passes.size(), 8u);
    Bar (2)->m_ossiaAbove = 0;
}

TEST_F (CruiseTest, UndoneCruiseLeavesTheItemsUnselected)
{
    struct Raise : CCruise
    {
        // Adding 0 leaves the note as it was; SetChanged is what marks the run as an edit, and one
        // undo entry is expected from it.
        void DoItem() override { static_cast<CNote*> (m_pCurItem)->m_clock += 0; SetChanged (true); }
    };
    CNote* n = Note (4, 0, 0, 60);
    Sel().AddItem (n, CSelect::kAllParts, Bar (4), nullptr);
    auto* task = new Raise();
    task->BeginCruise (score.get(), "Raise", 0, 0);
    CTaskRunner::DoTask (*score, task);
    ASSERT_EQ (score->GetUndoCount(), 1);
    // The note is fetched again before each check, so n need not stay valid across undo and redo.
    EXPECT_FALSE (Notes (4)[0]->IsSelected());
    CTaskRunner::Undo (*score);
    EXPECT_FALSE (Notes (4)[0]->IsSelected());
    CTaskRunner::Redo (*score);
    EXPECT_FALSE (Notes (4)[0]->IsSelected());
}

TEST_F (CruiseTest, RepaintGrowsATrackBarByHalfItsHeightAndAnInch)
{
    score->m_zoomPct = 100;
    std::vector<std::vector<TRepaintRec>> painted;
    gDocManager.SetRepaintSpy ([&] (const std::vector<TRepaintRec>& r) { painted.push_back (r); });
    CScoreTask task;
    task.Begin (score.get(), "Repaint");
    task.AddTrkBarNumRect (0, 2);
    task.AddPageRect ({ 10, 10, 5, 5 }, 0);
    task.AddPageRect ({ 30, 40, 5, 5 }, 0); // a second one for the page widens the first
    const TRect r = Bar (2)->GetRect();
    task.Update();
    gDocManager.SetRepaintSpy ({});
    ASSERT_GE (task.GetRepaintList().size(), 2u);
    // Integer division drops the fraction: 93.75 becomes 93.
    const int inch = 1200 * 125 / 1600;
    ASSERT_EQ (inch, 93);
    const TRepaintRec& e = task.GetRepaintList()[0];
    ASSERT_GT (r.h, 0);
    ASSERT_GT (r.w, 0);
    EXPECT_EQ (e.y, r.y - r.h / 2 - inch);
    // Half the height is added above and below, each rounded down: a height of 41 grows by 20
    // twice, to 81, before the two inches.
    EXPECT_EQ (e.h, r.h + 2 * (r.h / 2) + 2 * inch);
    EXPECT_EQ (e.x, r.x - inch);
    const TRepaintRec& p = task.GetRepaintList().back();
    EXPECT_EQ (p.x, 10 - inch);
    // The two rectangles span 10 to 35 across and 10 to 45 down, so 25 by 35 before the margins;
    // with 93 on each side that is 211 by 221.
    EXPECT_EQ (p.w, 25 + 2 * inch);
    EXPECT_EQ (p.h, 35 + 2 * inch);
    ASSERT_EQ (painted.size(), 1u);
    EXPECT_EQ (painted[0].size(), 1u); // one page, one merged rectangle
}

TEST_F (CruiseTest, BothWalksMeasureAsTheScreenDoesOutsideAPaint)
{
    // a command from a key or the menu: no paint and no press has given the artist a context
    struct Measure : CCruise
    {
        std::vector<int> widths;
        void DoItem() override { widths.push_back (gArtist->GetStrWidth ("Cue")); }
    };
    ASSERT_NE (gArtist, nullptr);
    juce::Graphics* had = gArtist->GetGraphics();
    for (bool voiceMajor : { false, true })
    {
        SCOPED_TRACE (voiceMajor ? "voice by voice" : "measure by measure");
        CNote* n = Note (1, 0, 0, 60);
        Sel().AddItem (n, CSelect::kAllParts, Bar (1), nullptr);
        // Cleared in each round, so the second walk cannot profit from a context left by the
        // first.
        gArtist->SetGraphics (nullptr);
        Measure task;
        task.BeginCruise (score.get(), "Measure", 0, 0);
        task.m_bVoiceMajor = voiceMajor;
        task.Execute();
        ASSERT_EQ (task.widths.size(), 1u);
        EXPECT_GT (task.widths[0], 0);
        // Without this the first round's note would still be selected in the second, and two
        // widths would be recorded.
        Sel().DeselectAll (nullptr);
    }
    // The artist is shared, so its earlier context is put back for whatever runs next.
    gArtist->SetGraphics (had);
}
