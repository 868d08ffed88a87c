#include "TrkBarPassFixture.h"

namespace
{
using Navigation = TrkBarPassTest;
} // namespace

TEST_F (Navigation, NoteAtSlotToleranceReachesHalfBackAndTwiceForward)
{
    struct Case
    {
        int slot;
        bool found;
    };
    for (Case c : { Case { 496, true }, Case { 516, true }, Case { 495, false }, Case { 517, false } })
    {
        SCOPED_TRACE (c.slot);
        MakeBars (1);
        CNote* n = Note (0, 0, 0, 71);
        n->m_slot = (int16_t) c.slot;
        EXPECT_EQ (Bar (0)->FindNoteAtSlot ({ 0, 0 }, 500, 8, false) != nullptr, c.found);
    }
}

TEST_F (Navigation, TiedLengthRunsOverTheBarLine)
{
    Note (0, 960, 0, 71, CHead::kTieOut, 0, 2);
    Note (1, 0, 0, 71, CHead::kTieIn);
    Note (1, 480, 0, 71);
    EXPECT_EQ (Bar (0)->GetTiedLength (Notes (0)[0], 0, true), 1440);
}

TEST_F (Navigation, NeighboursAcrossMeasures)
{
    Note (0, 0, 0, 71);
    Note (2, 480, 0, 72);
    int bar = -1;
    CBarItem* next = Bar (0)->FindNextNote ({ 0, 0 }, 0, &bar);
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (bar, 2);
    bar = -1;
    CBarItem* prev = Bar (2)->FindPrevNote ({ 0, 0 }, next->m_slot, &bar);
    ASSERT_NE (prev, nullptr);
    EXPECT_EQ (bar, 0);
    EXPECT_EQ (Bar (2)->FindPrevNote ({ 0, 0 }, next->m_slot, nullptr), nullptr);
    EXPECT_EQ (Bar (3)->FindNextNote ({ 0, 0 }, 0, &bar), nullptr);
    EXPECT_EQ (bar, 3); // the last measure reached
}
