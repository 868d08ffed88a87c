#include <gtest/gtest.h>
#include "NoteTaskFixture.h"

namespace
{
struct NoteOrderTest : NoteTaskTest
{
};
} // namespace

// Notes of one staff starting on one clock stand in the order their first heads start to play.
TEST_F (NoteOrderTest, NotesOfOneStaffAndClockOrderByTheirFirstHeadsPlayStart)
{
    NoteIn (0, 0, 480, -6, 60, 3, 0);
    NoteIn (0, 0, 480, -2, 67, 3, 1);
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    const int first = notes[0]->GetVoice(), second = notes[1]->GetVoice();
    notes[0]->GetHead (0)->offsetTime = 30;
    notes[1]->GetHead (0)->offsetTime = -20;
    Bar (0)->SortItems();
    notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0]->GetVoice(), second);
    EXPECT_EQ (notes[1]->GetVoice(), first);
    // equal starts keep their order
    notes[1]->GetHead (0)->offsetTime = -20;
    Bar (0)->SortItems();
    EXPECT_EQ (Notes (0)[0]->GetVoice(), second);
}
