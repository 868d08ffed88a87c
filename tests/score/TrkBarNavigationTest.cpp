#include "TrkBarPassFixture.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "items/COttava.h"
#include "items/CLyric.h"
#include "score/CBar.h"
#include "support/PagePicture.h"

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
    ASSERT_EQ (low->GetOuterPos (ChainOf (*Bar (1)).staff, TrackTypeOf (ChainOf (*Bar (1))), Bar (1), false), -300);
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
    const int top = high->GetOuterPos (ChainOf (*Bar (0)).staff, TrackTypeOf (ChainOf (*Bar (0))), Bar (0), true);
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
        n->Delete (Bar (c.bar));
    }
}

namespace
{
void Syllable (CTrkBar* tb, int clock, int verse)
{
    auto* l = static_cast<CLyric*> (tb->CreateItem (LYRIC_OBJ, clock));
    l->IBarItem (0, clock, clock * 1024 / 1920);
    l->m_verse = (int16_t) verse;
}

// The syllables of a measure in buffer order (looked up after every insertion is done).
std::vector<CLyric*> Syllables (CTrkBar* tb)
{
    std::vector<CLyric*> out;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        out.push_back (static_cast<CLyric*> (it));
    return out;
}
} // namespace

// Quarters at 0, 480, 960, 1440 of measure 0 and at 0 of measure 1; verse 0 has a syllable under
// the first note, verse 1 under the third.
TEST_F (Navigation, NextLyricPlaceIsTheFirstNoteWithoutASyllable)
{
    MakeBars (2);
    for (int clock : { 0, 480, 960, 1440 })
        Note (0, clock, 0, 71);
    Note (1, 0, 0, 71);
    Syllable (Bar (0), 0, 0);
    Syllable (Bar (0), 960, 1);
    const std::vector<CNote*> n = Notes (0);
    CNote* next = Notes (1)[0];
    CLyric* first = Syllables (Bar (0))[0];
    CLyric* third = Syllables (Bar (0))[1];
    n[2]->GetHead (0)->Set (CHead::kTieIn, true);
    struct Case
    {
        int slot, verse;
        bool skipTied;
        CBarItem* expected;
        int bar;
    };
    for (const Case& c : { Case { -1, 0, false, first, 0 },          // the syllable at the first note
                           Case { 0, 0, false, n[1], 0 },            // the second note, no syllable yet
                           Case { n[1]->m_slot, 1, false, third, 0 }, // verse 1 has one under the third
                           Case { n[1]->m_slot, 0, false, n[2], 0 },  // another verse's syllable leaves the note free
                           Case { n[1]->m_slot, 0, true, n[3], 0 },   // a tied-in note takes none
                           Case { n[3]->m_slot, 0, false, next, 1 } }) // on into the next measure
    {
        SCOPED_TRACE (c.slot);
        int bar = -1;
        EXPECT_EQ (Bar (0)->FindNextLyricPlace ({ 0, 0 }, c.slot, c.verse, &bar, c.skipTied), c.expected);
        EXPECT_EQ (bar, c.bar);
    }
    // Without pBar the search ends with the measure.
    EXPECT_EQ (Bar (0)->FindNextLyricPlace ({ 0, 0 }, n[3]->m_slot, 0, nullptr, false), nullptr);
}

TEST_F (Navigation, PreviousLyricsAndTheNearestOne)
{
    MakeBars (2);
    for (int clock : { 0, 480, 960 })
        Note (0, clock, 0, 71);
    Note (1, 0, 0, 71);
    Syllable (Bar (0), 0, 0);
    Syllable (Bar (0), 480, 2);
    Syllable (Bar (0), 960, 0);
    const std::vector<CNote*> n = Notes (0);
    const std::vector<CLyric*> l = Syllables (Bar (0));
    CLyric* a = l[0];
    CLyric* b = l[2];
    int bar = -1;
    // Before the third note: the second note lies after the first syllable.
    EXPECT_EQ (Bar (0)->FindPrevLyricPlace ({ 0, 0 }, n[2]->m_slot, 0, &bar, false), n[1]);
    // From the next measure's start, back into measure 0: the syllable of the last note.
    EXPECT_EQ (Bar (1)->FindPrevLyricPlace ({ 0, 0 }, 0, 0, &bar, false), b);
    EXPECT_EQ (bar, 0);
    EXPECT_EQ (Bar (0)->FindNearestLyric ({ 0, 0 }, n[1]->m_slot, 0), a) << "equal distances: the first";
    EXPECT_EQ (Bar (0)->FindNearestLyric ({ 0, 0 }, n[2]->m_slot - 10, 0), b);
    EXPECT_EQ (Bar (0)->FindNearestLyric ({ 0, 0 }, 0, 5), nullptr);
}

namespace
{
using NavigationOnPage = OneTrackPageFixture;
} // namespace

// Left of a measure's first slot the clock is the measure's start, never the slot taken as a
// clock; in a pickup measure that start is the pickup's offset.
TEST_F (NavigationOnPage, AClockLeftOfTheMeasureIsItsStart)
{
    CBar* pickup = s->GetBar (0);
    pickup->m_flags |= CBar::kPickup;
    AddLayoutNote (Bar (0), 0, 0, 0, 0, 71, 0, 3);
    Bar (0)->RedoClocks (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), nullptr, nullptr);
    ASSERT_EQ (pickup->GetPickupOffset(), 1440);
    AddLayoutNote (Bar (1), 0, 480, 256, 0, 71, 0, 3);
    LayOutFirstPage();
    struct Case
    {
        int bar, clock;
    };
    for (const Case c : { Case { 1, 0 }, Case { 0, 1440 } })
    {
        SCOPED_TRACE (c.bar);
        CBar* bar = s->GetBar (c.bar);
        ASSERT_LT (bar->XToSlot (bar->GetLeft() - 20, true, bar->GetStaff (0)), 0) << "the point lies left of the measure's slots";
        EXPECT_EQ (Bar (c.bar)->XToClock (bar->GetLeft() - 20), c.clock);
    }
    // Inside, between the start and the first note, the clock runs with the slots.
    CBar* bar = s->GetBar (1);
    const int mid = Bar (1)->XToClock (bar->SlotToX (128, bar->GetStaff (0)));
    EXPECT_GT (mid, 0);
    EXPECT_LT (mid, 480);
}
