#include <gtest/gtest.h>
#include "NoteTaskFixture.h"
#include "app/Flags.h"

namespace
{
struct NudgeNeighbourTest : NoteTaskTest
{
    void TearDown() override
    {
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

    gFlags[kFlagRedoPitches] = 1;
    gDocManager.DoCommand (8593, -1);
    EXPECT_EQ (CursorClock(), 960);
    ASSERT_FALSE (score->GetSelection()->IsEmpty());
    EXPECT_TRUE (Notes (0)[2]->IsSelected());
    EXPECT_EQ (score->GetUndoCount(), undo);
}
