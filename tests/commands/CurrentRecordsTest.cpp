// The records the program keeps current: what makes them current, and that none outlives its
// score.
#include <gtest/gtest.h>
#include "../score/ScoreFixture.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/TRecordChain.h"

TEST (CurrentRecords, MakeCurrentAtLeavesPageLineStaffWhenNoSystemHoldsTheBar)
{
    auto s = MakeScore (2, 2);
    MakeCurrentAt (*s, 1, 1, gArtist);
    EXPECT_EQ (gLine, &s->Lines()[0]);
    EXPECT_EQ (gStaff, s->Lines()[0].GetStaff (1));
    gLine = nullptr;
    MakeCurrentAt (*s, 1, 9, gArtist);
    EXPECT_EQ (gBar, nullptr);
    EXPECT_EQ (gTrack, &s->Tracks()[1]);
    EXPECT_EQ (gLine, nullptr);
    ClearCurrentRecords();
}

// A track bar of no score makes only itself current; one outside any system leaves the staff
// and page as they were.
TEST (CurrentRecords, MakeCurrentSetsAsMuchOfTheChainAsIsKnown)
{
    auto s = MakeScore (2, 2);
    CTrkBar loose;
    loose.Init (nullptr, 0, 0);
    MakeCurrent (*s->GetTrkBar (1, 1));
    MakeCurrent (loose);
    EXPECT_EQ (gScore, nullptr);
    EXPECT_EQ (gTrkBar, &loose);
    EXPECT_EQ (gTrack, s->GetTrack (1)) << "the rest stays";
    EXPECT_EQ (gStaff, s->Lines()[0].GetStaff (1));

    s->Bars()[1].m_pLine = nullptr;
    MakeCurrent (*s->GetTrkBar (0, 1));
    EXPECT_EQ (gScore, s.get());
    EXPECT_EQ (gTrack, s->GetTrack (0));
    EXPECT_EQ (gLine, nullptr);
    EXPECT_EQ (gStaff, s->Lines()[0].GetStaff (1)) << "no system: the staff and page stay";
    EXPECT_EQ (gPage, &s->Pages()[0]);
    ClearCurrentRecords();
}

// A score that goes takes the records that point into it along: its own made current, or a
// page of another score made current over its track bar.
TEST (CurrentRecords, NoneOutlivesItsScore)
{
    auto other = MakeScore (1, 1);
    struct Case
    {
        const char* name;
        bool pageOfOther; // another score's page made current after the dying score's track bar
    } cases[] = { { "its own records", false }, { "its track bar under another score's page", true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = MakeScore (2, 2);
        MakeCurrent (*s->GetTrkBar (1, 1));
        if (c.pageOfOther)
            MakeCurrent (other->Pages()[0]);
        ASSERT_EQ (gTrkBar, s->GetTrkBar (1, 1));
        s.reset();
        EXPECT_EQ (gScore, nullptr);
        EXPECT_EQ (gTrkBar, nullptr);
        EXPECT_EQ (gBar, nullptr);
        EXPECT_EQ (gLine, nullptr);
        EXPECT_EQ (gPage, nullptr);
    }
    // another score's records stay when a score goes
    MakeCurrent (*other->GetTrkBar (0, 0));
    MakeScore (1, 1).reset();
    EXPECT_EQ (gScore, other.get());
    EXPECT_EQ (gTrkBar, other->GetTrkBar (0, 0));
    ClearCurrentRecords();
}
