#include "TrkBarPassFixture.h"
#include "items/COttava.h"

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

namespace
{
COttava* AddOttava (CTrkBar* tb, int slot, int endBar, int endSlot, bool below)
{
    COttava o;
    o.IBarItem (0, slot * 1920 / 1024, slot);
    o.SetSubType (below ? 1 : 0);
    o.m_pitchOffset = (int16_t) (below ? -12 : 12);
    o.m_endBar = (int16_t) endBar;
    o.m_endSlot = (int16_t) endSlot;
    return static_cast<COttava*> (tb->InsertItem (&o, false));
}

CNote* StemNote (CNote* n, bool up)
{
    n->SetStemUp (up);
    return n;
}
} // namespace

TEST_F (Navigation, OttavaBelowClearsTheLowestNoteAndNeverMovesInward)
{
    // stems up: a head on staff position -5 reaches 300 units below the middle line
    CNote* low = StemNote (Note (1, 480, -5, 50), true);
    ASSERT_EQ (low->GetOuterPos (false), -300);
    StemNote (Note (0, 0, -2, 57), true);
    StemNote (Note (1, 1440, -9, 43), true); // past the end slot: not under the line
    COttava* o = AddOttava (Bar (0), 0, 1, 600, true);
    o->SetLineVOffset (0, 150);
    Bar (0)->FitOttava (o);
    EXPECT_EQ (o->GetLineVOffset (0), 400);

    o->SetLineVOffset (0, 700); // already further out: kept
    Bar (0)->FitOttava (o);
    EXPECT_EQ (o->GetLineVOffset (0), 700);
}

TEST_F (Navigation, OttavaAboveClearsTheHighestNote)
{
    CNote* high = StemNote (Note (0, 480, 7, 84), false);
    const int top = high->GetOuterPos (true);
    COttava* o = AddOttava (Bar (0), 0, 0, 1000, false);
    o->SetLineVOffset (0, -100);
    Bar (0)->FitOttava (o);
    EXPECT_EQ (o->GetLineVOffset (0), -(top + 50));
    EXPECT_LT (o->GetLineVOffset (0), -100);
}

TEST_F (Navigation, OttavaShiftCountsInItsOwnMeasuresOnlyWhereItsSlotsCoverTheItem)
{
    AddOttava (Bar (1), 300, 1, 500, false); // bar 1 slot 300 to bar 2 slot 500
    struct Case
    {
        int bar, slot, shift;
    } cases[] = { { 0, 600, 0 }, { 1, 200, 0 }, { 1, 300, 12 }, { 1, 900, 12 }, { 2, 100, 12 }, { 2, 500, 12 }, { 2, 700, 0 }, { 3, 0, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.bar * 10000 + c.slot);
        CNote* n = Note (c.bar, 0, 0, 60);
        n->m_slot = (int16_t) c.slot;
        EXPECT_EQ (Bar (c.bar)->GetOttavaShift (n), c.shift);
        n->Delete();
    }
}
