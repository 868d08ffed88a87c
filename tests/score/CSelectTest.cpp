/*
 * Checks that a selection's range, counters and flags stay in step as items, measures, spans and
 * tracks are selected and cleared. Selecting sets flags in the items and measures and also widens
 * the start and end corners kept in CSelect. DeselectAll has to undo both, so the tests look at
 * the flags in the score as well as at the range.
 */
#include <gtest/gtest.h>
#include <functional>
#include "score/CSelect.h"
#include "drawing/CArtist.h"
#include "score/TrkBarPassFixture.h"
#include "support/SelectedFlags.h"

namespace
{
// Gives each test a fresh score of eight measures, numbered from 0, through the helpers of the
// base fixture.
struct SelectTest : TrkBarPassTest
{
    void SetUp() override
    {
        MakeBars (8);
    }
    void TearDown() override
    {
        TrkBarPassTest::TearDown();
    }
    // Asks the current score on each call instead of keeping a reference, which matters where a
    // test calls MakeBars again.
    CSelect& Sel() { return *score->GetSelection(); }
};
} // namespace

TEST_F (SelectTest, RangeTakesTheCornersOfTheOutermostItems)
{
    CNote* n5 = Note (5, 480, 0, 60);
    CNote* n3 = Note (3, 960, 0, 62);
    CNote* n7 = Note (7, 1440, 0, 64);
    // Adds the measures in the order 5, 3, 7. The start must move back to 3 and the end forward to
    // 7, each with the clock and slot of its own item.
    for (auto [n, b] : { std::pair { n5, 5 }, { n3, 3 }, { n7, 7 } })
        Sel().AddItem (n, CSelect::kAllParts, Bar (b), nullptr);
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
    // The first item is the one earliest in the score, not the one added first.
    EXPECT_EQ (Sel().GetFirstSelectedItem (nullptr), n3);

    // two items of one measure, the later first: the end keeps the later one
    Sel().DeselectAll (&gScreenArtist);
    Note (2, 0, 0, 60);
    Note (2, 960, 0, 60);
    // Both notes are looked up once the measure is complete, so neither pointer dates from before
    // the second note was added.
    CNote* a = Notes (2)[0];
    CNote* b = Notes (2)[1];
    Sel().AddItem (b, CSelect::kAllParts, Bar (2), nullptr);
    // The earlier note moves the start to clock 0 but must not pull the end back from 960.
    Sel().AddItem (a, CSelect::kAllParts, Bar (2), nullptr);
    EXPECT_EQ (Sel().m_start.clock, 0);
    EXPECT_EQ (Sel().m_end.clock, 960);
}

TEST_F (SelectTest, DeselectAllClearsFlagsAndTheRange)
{
    CNote* n = Note (1, 0, 0, 60);
    // Selecting a measure flags the notes in it too, not only its staves.
    Sel().SelectTrkBar (0, -32767, 1);
    EXPECT_TRUE (n->IsSelected());
    EXPECT_EQ (Sel().CountSelectedTrkBars(), 1);
    // The result is false when there was a selection to clear. The empty score further down gives
    // true.
    EXPECT_FALSE (Sel().DeselectAll (&gScreenArtist));
    EXPECT_FALSE (n->IsSelected());
    EXPECT_EQ (Sel().CountSelectedTrkBars(), 0);
    // These two values mark an empty range, for which GetBarRange returns false.
    EXPECT_EQ (Sel().m_start.bar, CSelect::kUnsetStart);
    EXPECT_EQ (Sel().m_end.bar, -1);
    int first, last;
    EXPECT_FALSE (Sel().GetBarRange (first, last));

    CScore empty;
    EXPECT_TRUE (empty.GetSelection()->DeselectAll (&gScreenArtist));
}

TEST_F (SelectTest, SelectAllFlagsEveryStaffAndItem)
{
    Note (0, 0, 0, 60);
    Note (6, 0, 0, 60);
    // Names tracks but no measures: all eight are selected, with or without notes.
    Sel().SelectTracks (0, 0, score->GetNumTracks() - 1, 8, false);
    EXPECT_EQ (Sel().m_numSelected, 2);
    EXPECT_EQ (Sel().CountSelectedTrkBars(), 8);
    // Measure 3 holds no notes, yet each of its four staff flags is set.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (Bar (3)->m_staffSelected[s], 1);
}

// Deselect All walks only the measures that may hold flags: each way of selecting must make
// its measure one of them, however far it lies from what was selected before.
TEST_F (SelectTest, DeselectAllLeavesNothingSelectedInAFarMeasure)
{
    MakeBars (40);
    Note (1, 0, 0, 60);
    CNote* far = Note (37, 480, 0, 62);
    // Makes sure that the score starts without flags, since a leftover one would be blamed on the
    // first case.
    ASSERT_TRUE (SelectedFlagLeft (*score).empty());
    struct Case
    {
        const char* name;
        std::function<void()> select;
    };
    // Each entry reaches measure 37 by another route. The span runs from measure 36 to 38, and the
    // track selection covers the whole length.
    const Case cases[] = {
        { "AddItem", [&] { Sel().AddItem (far, CSelect::kAllParts, Bar (37), nullptr); } },
        { "AddItem of one head", [&] { Sel().AddItem (far, 0, Bar (37), nullptr); } },
        { "SelectTrkBar", [&] { Sel().SelectTrkBar (0, CSelect::kAllParts, 37); } },
        { "SelectSpan", [&] { Sel().SelectSpan (0, 36, 0, 0, 38, 0); } },
        { "SelectTracks", [&] { Sel().SelectTracks (0, 0, 0, 8, false); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // a selection near the start, cleared: nothing is flagged now
        Sel().AddItem (Notes (1)[0], CSelect::kAllParts, Bar (1), nullptr);
        // Leaves the selection empty after it was last used near the start, so the next step must
        // extend the range to measure 37 by itself.
        Sel().DeselectAll (&gScreenArtist);
        c.select();
        // The routes flag different things: a whole note, one head or the measure's staff. One of
        // them must be set, or the check after clearing would prove nothing.
        ASSERT_TRUE (far->IsSelected() || far->HasSelection() || Bar (37)->IsStaffSelected (CSelect::kAllParts));
        Sel().DeselectAll (&gScreenArtist);
        EXPECT_EQ (SelectedFlagLeft (*score), "");
        EXPECT_TRUE (Sel().IsEmpty());
    }
}
