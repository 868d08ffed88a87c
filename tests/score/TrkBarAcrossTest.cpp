#include "TrkBarPassFixture.h"
#include "items/CHairpin.h"
#include "items/CTie.h"
#include "score/CBar.h"

namespace
{
using Across = TrkBarPassTest;
} // namespace

TEST_F (Across, HalfAtBeatFourBecomesTiedQuarters)
{
    CNote* n = Note (0, 1440, -3, 66, CHead::kShowAcc, 0, 2);
    n->GetHead (0)->SetAccidental (1);
    n->GetHead (0)->clocks = 960;
    ASSERT_TRUE (Bar (0)->FillGaps ({ 0, 0 }, 0, false, false, 32767)); // the rest before it keeps its clock
    UndoCheck undo (*this, 0, 1);
    ASSERT_TRUE (Bar (0)->AddNoteAcrossBars (Notes (0)[0]));
    CNote* a = Notes (0)[0];
    EXPECT_EQ (a->GetClock(), 1440);
    EXPECT_EQ (a->GetNoteIndex(), 3);
    EXPECT_TRUE (a->GetHead (0)->Has (CHead::kTieOut));
    ASSERT_EQ (Notes (1).size(), 1u);
    CNote* b = Notes (1)[0];
    EXPECT_EQ (b->GetClock(), 0);
    EXPECT_EQ (b->GetNoteIndex(), 3);
    EXPECT_TRUE (b->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_FALSE (b->GetHead (0)->Has (CHead::kShowAcc));
    CScoreItem* tie = nullptr;
    EXPECT_TRUE (Bar (0)->GetNextItem (tie, TIE_OBJ));
    undo.Verify();
}

TEST_F (Across, WholeInThreeFourSplitsIntoHalves)
{
    for (int b = 0; b < 4; ++b)
        SetMeter (b, 3, 4);
    Note (0, 480, 0, 71, 0, 0, 1);
    ASSERT_TRUE (Bar (0)->FillGaps ({ 0, 0 }, 0, false, false, 32767));
    ASSERT_TRUE (Bar (0)->AddNoteAcrossBars (Notes (0)[0]));
    EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), 2);
    ASSERT_EQ (Notes (1).size(), 1u);
    EXPECT_EQ (Notes (1)[0]->GetNoteIndex(), 2);
    EXPECT_EQ (Bar (0)->GetTiedLength (Notes (0)[0], 0, true), 1920);
}

TEST_F (Across, NotePastTheMeasureMovesOnAndPastTheScoreStaysLive)
{
    Note (0, 2000, 0, 71, 0, 0, 4);
    ASSERT_TRUE (Bar (0)->AddNoteAcrossBars (Notes (0)[0]));
    EXPECT_TRUE (Notes (0).empty());
    ASSERT_EQ (Notes (1).size(), 1u);
    EXPECT_EQ (Notes (1)[0]->GetClock(), 80);

    Note (3, 2000, 0, 71, 0, 0, 4);
    EXPECT_FALSE (Bar (3)->AddNoteAcrossBars (Notes (3)[0]));
    EXPECT_EQ (Notes (3).size(), 1u); // not lost
}

TEST_F (Across, PastedQuarterJoinsTheChordRespelledAndAHalfFindsANewVoice)
{
    SystemStaff()->SetKey (8);
    Note (0, 0, 0, 71);
    Note (0, 480, 0, 71);
    UndoCheck undo (*this, 0, 0);
    CNote* pasted = Note (3, 0, 5, 65); // F natural written wrongly, respelled for G major
    CNote* joined = Bar (0)->MergeNote (pasted, 480, 0);
    ASSERT_NE (joined, nullptr);
    EXPECT_EQ (joined->m_numParts, 2);
    EXPECT_EQ (joined->GetHead (1)->pitch, 65);
    EXPECT_EQ (joined->GetHead (1)->GetAccidental(), 3);
    EXPECT_FALSE (joined->GetHead (1)->Has (CHead::kTieOut));
    CNote* half = Note (3, 0, 2, 76, 0, 0, 2);
    CNote* fresh = Bar (0)->MergeNote (half, 960, -1);
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (fresh->GetVoice(), 1);
    EXPECT_EQ (Notes (0).size(), 3u);
    undo.Verify();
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
        Bar (0)->MatchHairpinValues (static_cast<CHairpin*> (it));
        EXPECT_EQ (static_cast<CHairpin*> (it)->m_values[0], c.start);
        EXPECT_EQ (static_cast<CHairpin*> (it)->m_values[6], c.end);
    }
}
