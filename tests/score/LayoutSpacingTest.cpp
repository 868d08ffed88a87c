#include <gtest/gtest.h>
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/TSpacingEntry.h"
#include "LayoutItems.h"
#include "ScoreFixture.h"

namespace
{
struct SpacingTest : ::testing::Test
{
    void SetUp() override
    {
        gEngraver.SetDefaults();
        score = MakeScore (1, 1);
        score->Bars()[0].Init (score.get(), 0, 4);
        tb = score->GetTrkBar (0, 0);
    }
    // A table of positions at the given clocks, measured by the track bar.
    std::vector<TSpacingEntry> Measure (std::initializer_list<int> clocks)
    {
        std::vector<TSpacingEntry> t;
        for (int c : clocks)
        {
            TSpacingEntry e {};
            e.index = (int16_t) t.size();
            e.clock = (int16_t) c;
            t.push_back (e);
        }
        tb->CalcSpacing (t.data(), (int) t.size());
        return t;
    }
    std::unique_ptr<CScore> score;
    CTrkBar* tb = nullptr;
};
} // namespace

TEST_F (SpacingTest, AccidentalNearThePreviousNoteTakesLeadRoom)
{
    struct Case { int sPos; bool courtesy; bool expectLead; };
    for (const Case c : { Case { 1, false, true }, Case { 5, false, false }, Case { 5, true, true } })
    {
        SCOPED_TRACE (c.sPos);
        SetUp();
        AddLayoutNote (tb, 0, 0, 0, 0, 60);
        uint32_t flags = CHead::kShowAcc | (c.courtesy ? (uint32_t) CHead::kCourtesy : 0u);
        CRawNote* sharp = AddLayoutNote (tb, 0, 480, 256, c.sPos, 61, flags);
        sharp->GetHead (0)->SetAccidental (1);
        const int accWidth = sharp->GetAccidentalWidth (0);
        const auto t = Measure ({ 0, 480 });
        const int n = score->GetNoteWidth (3, false, false) - 108;
        const int need = c.courtesy ? 200 : accWidth;
        EXPECT_EQ (t[1].lead, c.expectLead ? std::max (0, need - std::max (0, n - 50)) : 0);
        EXPECT_EQ (t[1].width, score->GetNoteWidth (3, false, false));
        EXPECT_EQ (t[1].hasNote, 1);
    }
}

TEST_F (SpacingTest, FlagAndShiftedHeadsWidenTheNote)
{
    // an eighth with a tie out needs room for the tie; a head right of the stem makes the
    // note wider
    CRawNote* n = AddLayoutNote (tb, 0, 0, 0, 0, 60, CHead::kTieOut, 4);
    auto t = Measure ({ 0, 240 });
    EXPECT_EQ (t[0].width, score->GetNoteWidth (4, false, false) + 100);
    n->m_shapeByte |= CRawNote::kShiftRight;
    n->GetHead (0)->flags = 0;
    t = Measure ({ 0, 240 });
    EXPECT_EQ (t[0].width, score->GetNoteWidth (4, false, false) + 100);
}

TEST_F (SpacingTest, GraceNotesBeforeTheFirstNoteRaiseTheFirstLead)
{
    // each record goes in before those of its clock: the main note first, then its graces
    AddLayoutNote (tb, 0, 0, 0, 0, 60);
    for (int g = 0; g < 2; ++g)
    {
        CRawNote* gr = AddLayoutNote (tb, 0, 0, 0, 0, 60, 0, 4);
        gr->SetValueFlag (CRawHead::kGrace, true);
        gr->SetValueFlag (CRawHead::kBeamed, true);
    }
    const auto t = Measure ({ 0, 480 });
    // two graces of 125 each with 50 around them; nothing around the main note at clock 0
    const int total = 2 * (125 + 50);
    EXPECT_EQ (t[0].lead, total - gEngraver.barToOther + 50);
}
