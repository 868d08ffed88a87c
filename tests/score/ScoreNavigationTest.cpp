#include <gtest/gtest.h>
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CTempo.h"
#include "score/ScoreGlobals.h"
#include "score/CSelect.h"
#include "score/TUpdateRec.h"
#include "ScoreNavigationFixture.h"
#include "support/TestDocumentHost.h"

namespace
{
// the page view clears the selection a walk starts from
struct ScoreNavigationTest : ScoreNavigationFixture
{
    CTestDocumentHost m_host;
    void SetUp() override
    {
        ScoreNavigationFixture::SetUp();
        m_host.shown = score.get();
    }
};
} // namespace

TEST_F (ScoreNavigationTest, TimeAtFollowsTheMeasureTempoAndItsTempoItems)
{
    CBar* b = score->GetBar (1);
    b->m_tempo = 12000;
    b->m_tempoNoteHead = 3;
    b->m_tempoNoteDot = 0;
    b->m_smpteTime = 2000;
    EXPECT_DOUBLE_EQ (score->GetTimeAt (1, 480), 2500.0);
    Tempo (1, 960, 6000);
    EXPECT_DOUBLE_EQ (score->GetTimeAt (1, 1440), 4000.0);
    // a tempo item at the clock asked for does not count yet
    EXPECT_DOUBLE_EQ (score->GetTimeAt (1, 960), 3000.0);
    score->SetCurrent (0, 0, 1, 0);
    EXPECT_DOUBLE_EQ (score->GetTimeAt (-1, 480), 2500.0);
}

// A mark changes the tempo of the measures after it that have none of their own: their times,
// and playback started in one of them, follow it.
TEST_F (ScoreNavigationTest, MeasuresWithoutAMarkTakeTheTempoInForce)
{
    for (int b = 0; b < 4; ++b)
    {
        score->GetBar (b)->m_tempo = 12000;
        score->GetBar (b)->m_tempoNoteHead = 3;
    }
    Tempo (0, 0, 6000); // quarter = 60 from the start
    Tempo (1, 960, 24000); // quarter = 240 from the middle of measure 1
    score->Recalc (LayoutContextOf (score.get(), &gScreenArtist, {}));
    struct Case { int bar; int tempo; int start; };
    const Case cases[] = { { 0, 6000, 0 }, { 1, 6000, 4000 }, { 2, 24000, 6500 }, { 3, 24000, 7500 } };
    for (const Case& c : cases)
    {
        EXPECT_EQ (score->GetBar (c.bar)->m_tempo, c.tempo) << c.bar;
        EXPECT_EQ (score->GetBar (c.bar)->GetQuarterTempo(), c.tempo) << c.bar;
        EXPECT_EQ (score->GetBar (c.bar)->m_smpteTime, c.start) << c.bar;
    }
    EXPECT_DOUBLE_EQ (score->GetTimeAt (2, 480), 6750.0);
    EXPECT_DOUBLE_EQ (score->GetTimeAt (1, 480), 5000.0);
    // the quicker build of the map alone agrees
    for (int b = 1; b < 4; ++b)
        score->GetBar (b)->m_tempo = 12000;
    score->BuildTempoMap();
    EXPECT_EQ (score->GetBar (3)->m_tempo, 24000);
}

// An undo swaps the systems a task saved back in, with their staves: the cursor's staff is
// found again with the other cached pointers, never kept from before.
TEST_F (ScoreNavigationTest, ValidatingTheCursorFindsItsStaffAgain)
{
    score->SetCurrent (1, 0, 2, 0);
    TScoreCursor& c = score->m_cursor;
    ASSERT_NE (c.m_pLine, nullptr);
    const CStaff* live = c.m_pLine->GetStaff (1);
    ASSERT_NE (live, nullptr);
    c.m_pStaff = nullptr; // as left by a system array that is gone
    EXPECT_EQ (score->ValidateCurrent()->m_pStaff, live);
    c.m_pStaff = score->GetLine (c.m_line)->GetStaff (0);
    EXPECT_EQ (score->ValidateCurrent()->m_pStaff, live) << "the staff of the cursor's track";
}

TEST_F (ScoreNavigationTest, TimeToPositionSnapsOntoBeats)
{
    // four 4/4 measures at 120: each lasts 2000 ms, a clock 12500/12000 ms
    for (int b = 0; b < 4; ++b)
    {
        score->GetBar (b)->m_tempo = 12000;
        score->GetBar (b)->m_tempoNoteHead = 3;
    }
    score->Recalc (LayoutContextOf (score.get(), &gScreenArtist, {}));
    ASSERT_EQ (score->GetBar (1)->m_smpteTime, 2000);
    const double clockMs = 12500.0 / 12000.0;
    struct Case { double time; int bar; int clock; };
    const Case cases[] = {
        { -5.0, 0, 0 },                          // before the score
        { 2000.0 + 480.5 * clockMs, 1, 480 },     // inside the clock after a beat: back onto it
        { 2000.0 + 478.5 * clockMs, 1, 480 },     // inside the clock before a beat: on to it
        { 2000.0 + 1918.5 * clockMs, 2, 0 },      // before the measure's end: the next measure
        { 2000.0 + 699.5 * clockMs, 1, 700 },     // elsewhere the first clock reaching the time
        { 6000.0 + 1918.5 * clockMs, 3, 1919 },   // the last measure is never snapped
        { 1e9, 3, 1919 },
    };
    for (const auto& c : cases)
    {
        TScoreCursor hit {};
        score->TimeToPosition (&hit, c.time);
        EXPECT_EQ (hit.m_bar, c.bar) << c.time;
        EXPECT_EQ ((int) hit.m_clock, c.clock) << c.time;
        EXPECT_EQ (hit.m_pBar, score->GetBar (c.bar)) << c.time;
    }
    // the video offset is added first
    score->m_videoAtTime = 2000;
    TScoreCursor hit {};
    score->TimeToPosition (&hit, 0.0);
    EXPECT_EQ (hit.m_bar, 1);
    EXPECT_EQ ((int) hit.m_clock, 0);
    score->m_videoAtTime = 0;
}

TEST_F (ScoreNavigationTest, PagesAndTheirMeasures)
{
    // three systems of 1, 2 and 1 measures; pages of two systems and one
    score->Lines().Resize (3);
    const int firsts[] = { 0, 1, 3 }, counts[] = { 1, 2, 1 };
    for (int i = 0; i < 3; ++i)
    {
        CLine& l = score->Lines()[i];
        l.Init (score.get(), i, i < 2 ? 0 : 1, 2);
        l.m_firstBar = firsts[i];
        l.m_numBars = (int16_t) counts[i];
    }
    score->Pages().Resize (2);
    score->Pages()[0].Init (score.get(), 0, 0, 2);
    score->Pages()[1].Init (score.get(), 1, 2, 1);
    const int pageOf[] = { 0, 0, 0, 1 };
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (score->GetPageOfBar (b), pageOf[b]) << b;
    EXPECT_EQ (score->GetPageOfBar (4), -1);
    EXPECT_EQ (score->GetPageOfBar (-1), -1);
    EXPECT_EQ (score->GetFirstBarOfPage (0), 0);
    EXPECT_EQ (score->GetFirstBarOfPage (1), 3);
    EXPECT_EQ (score->GetFirstBarOfPage (2), -1);
    EXPECT_EQ (score->GetFirstBarOfPage (-1), -1);
}

TEST_F (ScoreNavigationTest, FindTrackById)
{
    score->GetTrack (1)->m_uniqueId = 77;
    EXPECT_EQ (score->FindTrackById (77), score->GetTrack (1));
    EXPECT_EQ (score->FindTrackById (5), nullptr);
}

TEST_F (ScoreNavigationTest, WalkingAChordWrapsRoundItsHeads)
{
    CRawNote* chord = Chord (1);
    score->SetCurrent (0, 0, 1, 0);
    score->SetCurrentSlot (chord->GetSlot());
    score->GetSelection()->AddItem (chord, 1, Bar (1), nullptr);
    // stem up: "up" moves from head 1 to head 0, then wraps to head 2; "down" goes back to 0
    EXPECT_EQ (score->SelectNeighbourNote (true, true, true, &gScreenArtist), chord);
    EXPECT_EQ (SelectedHead (chord), 0);
    score->SelectNeighbourNote (true, true, true, &gScreenArtist);
    EXPECT_EQ (SelectedHead (chord), 2);
    score->SelectNeighbourNote (false, true, true, &gScreenArtist);
    EXPECT_EQ (SelectedHead (chord), 0);
    EXPECT_EQ (score->GetSelection()->m_numSelected, 1);
}

TEST_F (ScoreNavigationTest, FirstInBarSelectsTheOuterHeadWhenTheOuterHeadWasSelected)
{
    CRawNote* from = Chord (0);
    CRawNote* to = Chord (2);
    score->SetCurrent (1, 0, 0, 0);
    score->GetSelection()->AddItem (from, 2, Bar (0), nullptr); // the top head of a stem-up chord
    score->SelectFirstInBar (0, 2, &gScreenArtist);
    EXPECT_EQ (SelectedHead (to), 2);
    EXPECT_EQ (SelectedHead (from), -1);
    EXPECT_EQ (score->GetCursor().m_bar, 2);
    EXPECT_EQ (score->GetCursor().m_track, 1); // the cursor keeps its own track
    // from an inner head the first head is taken
    score->GetSelection()->DeselectAll (&gScreenArtist);
    score->GetSelection()->AddItem (to, 1, Bar (2), nullptr);
    score->SelectFirstInBar (0, 0, &gScreenArtist);
    EXPECT_EQ (SelectedHead (from), 0);
}

TEST_F (ScoreNavigationTest, SetCurrentClockPlacesTheSlot)
{
    score->SetCurrent (1, 0, 0, 0);
    score->SetCurrentClock (2, 960);
    EXPECT_EQ (score->GetCursor().m_bar, 2);
    EXPECT_EQ (score->GetCursor().m_track, 1);
    EXPECT_EQ ((int) score->GetCursor().m_clock, 960);
    EXPECT_EQ (score->GetCursor().m_slot, score->GetBar (2)->ClockToSlot (960, false));
}
