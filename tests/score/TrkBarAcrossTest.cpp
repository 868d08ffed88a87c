/*
 * Checks music that reaches beyond its measure: a long note is split and tied, a misplaced note is
 * carried into the next measure, and a hairpin takes its levels from the dynamics around it. The
 * tests put items into track bars, run the pass and read the items back from the measures.
 */
#include "TrkBarPassFixture.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "items/CHairpin.h"
#include "items/CTie.h"
#include "score/CBar.h"

namespace
{
using Across = TrkBarPassTest;
} // namespace

TEST_F (Across, WholeInThreeFourSplitsIntoHalves)
{
    for (int b = 0; b < 4; ++b)
        SetMeter (b, 3, 4);
    // The whole note lasts 1920 clocks from 480 and so ends at 2400, while a 3/4 measure has 1440;
    // 960 clocks, a half note, fall on each side of the bar line.
    Note (0, 480, 0, 71, 0, 0, 1);
    ASSERT_TRUE (Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 0, false, false, 32767));
    ASSERT_TRUE (Bar (0)->AddNoteAcrossBars (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), Notes (0)[0]));
    EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), 2);
    ASSERT_EQ (Notes (1).size(), 1u);
    EXPECT_EQ (Notes (1)[0]->GetNoteIndex(), 2);
    EXPECT_EQ (Bar (0)->GetTiedLength (Notes (0)[0], 0, true), 1920);
}

TEST_F (Across, NotePastTheMeasureMovesOnAndPastTheScoreStaysLive)
{
    Note (0, 2000, 0, 71, 0, 0, 4);
    ASSERT_TRUE (Bar (0)->AddNoteAcrossBars (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), Notes (0)[0]));
    EXPECT_TRUE (Notes (0).empty());
    ASSERT_EQ (Notes (1).size(), 1u);
    EXPECT_EQ (Notes (1)[0]->GetClock(), 80);

    Note (3, 2000, 0, 71, 0, 0, 4);
    // Measure 3 is the last one, so the call reports failure and must leave the note where it was.
    EXPECT_FALSE (Bar (3)->AddNoteAcrossBars (LayoutContextOf (Bar (3)->m_pScore, &gScreenArtist, {}), Notes (3)[0]));
    EXPECT_EQ (Notes (3).size(), 1u); // not lost
}

TEST_F (Across, HairpinLevelsFollowTheDynamicsAndStayInRange)
{
    struct Case
    {
        int before, after, start, end;
    };
    // after: a dynamic 300 slots past the end, or -1 for none
    for (Case c : { Case { 64, -1, 64, 74 }, Case { 125, -1, 125, 127 }, Case { 64, 100, 64, 92 } })
    {
        SCOPED_TRACE (c.before);
        MakeBars (4);
        auto* d = static_cast<CBarItem*> (Bar (0)->CreateItem (DYNAMIC_OBJ, 0));
        d->IBarItem (0, 0, 0);
        d->SetValue (c.before);
        // The dynamic is finished before this insertion, because a new record can move the others
        // in its track bar.
        auto* h = static_cast<CHairpin*> (Bar (0)->CreateItem (HAIRPIN_OBJ, 480, true));
        h->IBarItem (0, 480, 256);
        h->m_endBar = 0;
        h->m_endSlot = 600;
        if (c.after >= 0)
        {
            auto* e = static_cast<CBarItem*> (Bar (1)->CreateItem (DYNAMIC_OBJ, 0));
            e->IBarItem (0, 0, 0);
            e->SetValue (c.after);
            e->m_slot = 0; // 424 slots past the end
        }
        CScoreItem* it = nullptr;
        ASSERT_TRUE (Bar (0)->GetNextItem (it, HAIRPIN_OBJ));
        // With no later dynamic the level rises by 10 and stops at 127, so 125 gives 127 and not
        // 135; with one, the end level lies between the two dynamics.
        Bar (0)->MatchHairpinValues (static_cast<CHairpin*> (it));
        EXPECT_EQ (static_cast<CHairpin*> (it)->m_values[0], c.start);
        EXPECT_EQ (static_cast<CHairpin*> (it)->m_values[6], c.end);
    }
}
