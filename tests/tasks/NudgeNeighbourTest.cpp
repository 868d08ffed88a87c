/*
 * Checks what the arrow key commands do in three situations: they walk the cursor when nothing is
 * selected, move the selection in the re-pitch mode, and nudge selected items that belong to the
 * measure itself. The mode is held in the global gFlags, which the tests set or clear before
 * sending a command. The nudges go through Run, so each must add one undo step and survive undo
 * and redo.
 */
#include <gtest/gtest.h>
#include "NoteTaskFixture.h"
#include "app/Flags.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CSelect.h"

namespace
{
struct NudgeNeighbourTest : NoteTaskTest
{
    void TearDown() override
    {
        // Both flags are global and would otherwise carry over into the next test.
        gFlags[kFlagRedoPitches] = 0;
        gFlags[kFlagNudging] = 0;
        NoteTaskTest::TearDown();
    }
    int CursorClock() const { return (int) score->GetCursor().m_clock; }
};
} // namespace

// With nothing selected the arrow keys walk the cursor along the notes and add no undo step;
// in the re-pitch mode they move the selection instead.
TEST_F (NudgeNeighbourTest, ArrowsWithNothingSelectedStepToTheNeighbouringNote)
{
    for (int clock : { 0, 480, 960 })
        NoteIn (0, 0, clock, -6 + clock / 480, 60 + clock / 480, 3);
    ASSERT_EQ (Notes (0).size(), 3u);
    score->SetCurrent (0, 0, 0, 0);
    score->SetCurrentSlot (0);
    const int undo = score->GetUndoCount();

    gDocManager.DoCommand (8593, -1); // right
    EXPECT_EQ (CursorClock(), 480);
    gDocManager.DoCommand (8593, -1);
    EXPECT_EQ (CursorClock(), 960);
    gDocManager.DoCommand (8592, -1); // left
    EXPECT_EQ (CursorClock(), 480);
    EXPECT_TRUE (score->GetSelection()->IsEmpty());
    EXPECT_EQ (score->GetUndoCount(), undo);

    // The cursor stands at 480 here. The same key now takes it to 960 and also selects that note,
    // still without an undo step.
    gFlags[kFlagRedoPitches] = 1;
    gDocManager.DoCommand (8593, -1);
    EXPECT_EQ (CursorClock(), 960);
    ASSERT_FALSE (score->GetSelection()->IsEmpty());
    EXPECT_TRUE (Notes (0)[2]->IsSelected());
    EXPECT_EQ (score->GetUndoCount(), undo);
}

// The measure's own texts and tempo marks are not in any track bar: the arrow keys still move
// them, one step per press however many tracks the selection spans, and a tempo mark's change
// moves with it in the tempo map.
TEST_F (NudgeNeighbourTest, TheArrowKeysMoveAMeasuresSelectedTextAndTempoMarkOneStep)
{
    Make (2, 2);
    for (int clock : { 0, 480, 960, 1440 })
        NoteIn (0, 0, clock, -6, 60);
    CNote* lower = NoteIn (1, 0, 0, -6, 48);
    CBar* bar = score->GetBar (0);
    bar->BuildBeatChart (ProgramLayoutContext (score.get()), true);
    {
        // The mark and the text exist only inside this block, so later code finds the items
        // through barItems and not through these pointers.
        CTempo mark (9000, 3, false);
        mark.SetSlot (512);
        mark.SetClock (960, false);
        ASSERT_NE (bar->AddItem (&mark), nullptr);
        alignas (8) uint8_t bytes[512] {};
        auto* text = new (bytes) CText();
        text->SetText ("dolce");
        text->AddFont (TFontInfo { 0, 12, 0, 0 });
        text->SetSlot (256);
        text->SetVOffset (-300);
        ASSERT_NE (bar->AddItem (text), nullptr);
    }
    score->Recalc (ProgramLayoutContext (score.get()));
    const auto barItems = [bar] {
        std::vector<CBarItem*> out;
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (it->IsTempo() || it->IsText())
                out.push_back (static_cast<CBarItem*> (it));
        return out;
    };
    ASSERT_EQ (barItems().size(), 2u);
    for (CBarItem* it : barItems())
        score->GetSelection()->AddBarItem (it, CSelect::kAllParts, bar);
    Select (lower, 1, 0); // the range spans both tracks
    ASSERT_EQ (score->GetSelection()->m_end.track, 1);

    CStaff* staff = score->Lines()[0].GetStaff (0);
    // The expected slots are worked out before the nudge, one step to the right of where each item
    // stands now.
    const int tempoSlot = bar->NextDistinctSlot (512, 1, staff);
    const int textSlot = bar->NextDistinctSlot (256, 1, staff);
    // Makes sure there is a step to take; otherwise the slot check below could pass without any
    // movement.
    ASSERT_GT (tempoSlot, 512);
    // Run expects one new undo step for every press, so the flag is cleared ahead of each to make
    // it count as a new nudge.
    gFlags[kFlagNudging] = 0;
    Run (8593, "Nudge"); // right
    gFlags[kFlagNudging] = 0;
    Run (8594, "Nudge"); // up
    gFlags[kFlagNudging] = 0;

    // Fetched again because Run has undone and redone the edits. The order of the two items is not
    // assumed, so they are told apart by type.
    auto items = barItems();
    ASSERT_EQ (items.size(), 2u);
    CBarItem* tempo = items[0]->IsTempo() ? items[0] : items[1];
    CBarItem* text = items[0]->IsTempo() ? items[1] : items[0];
    EXPECT_EQ (tempo->GetSlot(), tempoSlot) << "one step, not one per track";
    EXPECT_EQ (text->GetSlot(), textSlot);
    // Upward is negative: one press takes the offset from -300 to -301.
    EXPECT_EQ (text->GetVOffset(), -301) << "one unit up";
    EXPECT_EQ (tempo->GetClock(), bar->GetChartSlot (tempoSlot)) << "the clock follows the slot";
    bool mapped = false;
    const auto* points = static_cast<const TTempoPoint*> (score->m_tempoMap.GetData());
    // The map is read as raw bytes, so the number of points is its size divided by the size of one
    // point.
    const int numPoints = (int) (score->m_tempoMap.GetSize() / sizeof (TTempoPoint));
    ASSERT_GT (numPoints, 1);
    // Points count clocks from the start of the score, so the bar's m_scoreTime is added to the
    // mark's clock within the bar. The 9000 is the tempo given to the mark above.
    for (int k = 0; k < numPoints; ++k)
        mapped = mapped || (points[k].tempo == 9000 && points[k].clock == bar->m_scoreTime + tempo->GetClock());
    EXPECT_TRUE (mapped) << "the tempo map has the change where the mark now stands";
}
