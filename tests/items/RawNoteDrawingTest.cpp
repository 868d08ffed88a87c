#include <gtest/gtest.h>
#include <vector>
#include "NoteFixture.h"
#include "drawing/CRecordingArtist.h"
#include "score/TItemPlace.h"
#include "support/DrawingFixture.h"
#include "support/FixturePlace.h"
#include "../score/ScoreFixture.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"

namespace
{
// Two 4/4 measures side by side in one system; the first one's track bar is current.
struct RawNoteDrawing : DrawingFixture
{
    std::unique_ptr<CScore> score;
    CTrkBar* tb = nullptr;

    void SetUp() override
    {
        DrawingFixture::SetUp();
        score = MakeScore (1, 2);
        for (int b = 0; b < 2; ++b)
        {
            score->Bars()[b].m_xPos = 1000 + 4000 * b;
            score->Bars()[b].m_width = 4000;
        }
        tb = &score->Tracks()[0].m_trkBars[0];
    }
    void TearDown() override
    {
        gFlags[kFlagEditMidiData] = 0;
        DrawingFixture::TearDown();
    }
    // The first measure's context and place, drawn and measured with `artist`.
    TDrawContext Dc (CArtist& artist) { return InTrkBar (PageDrawContext (artist, *score), *tb); }
    TItemPlace At (CArtist& artist) { return FixturePlace (*tb, &artist); }
    CRawNote* Raw (int clocks, int velocity = 64)
    {
        auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, 0));
        TInsertRecord rec;
        rec.headClocks = clocks;
        rec.onVelocity = velocity;
        n->IBarItemAt (ChainOf (*tb), rec);
        return n;
    }
};
} // namespace

TEST_F (RawNoteDrawing, HeadBarSpansItsPlayedLengthAcrossTheBarline)
{
    CRawNote* n = Raw (1920 + 960);
    CRecordingArtist artist (800, 400);
    n->Draw (Dc (artist));
    const auto bars = artist.Calls ("FillRectAlt");
    ASSERT_EQ (bars.size(), 1u);
    const int x1 = score->Bars()[0].ClockToX (0);
    const int x2 = score->Bars()[1].ClockToX (960) - score->Bars()[1].m_leftGap;
    EXPECT_NEAR (bars[0].args[0], x1, 0.5);
    EXPECT_NEAR (bars[0].args[2], x2 - x1 + 1, 0.5);
    // The hit area follows into one further measure only.
    EXPECT_EQ (n->GetExtraRect (At (artist), 0).x, x1);
}

TEST_F (RawNoteDrawing, ZeroLengthHeadStillShowsAndCanBeHit)
{
    CRawNote* n = Raw (0);
    CRecordingArtist artist (800, 400);
    n->Draw (Dc (artist));
    ASSERT_EQ (artist.Calls ("FillRectAlt").size(), 1u);
    EXPECT_NEAR (artist.Calls ("FillRectAlt")[0].args[2], 1.0, 0.01);
    EXPECT_EQ (n->GetExtraRect (At (artist), 0).w, 2);
    const TRect r = n->GetExtraRect (At (artist), 0);
    THitInfo hit {};
    hit.part = -1;
    EXPECT_TRUE (n->PtInItem (At (artist), { r.x + 1, r.y + r.h / 2 }, hit));
    EXPECT_EQ (hit.part, 0);
}

TEST_F (RawNoteDrawing, VelocityBarsOnlyInMidiMode)
{
    CRawNote* n = Raw (480, 64);
    CRecordingArtist artist (800, 400);
    n->Draw (Dc (artist));
    EXPECT_EQ (artist.Calls ("FillRectF").size(), 0u);
    gFlags[kFlagEditMidiData] = 1;
    artist.Clear();
    n->Draw (Dc (artist));
    const auto fills = artist.Calls ("FillRectF");
    ASSERT_EQ (fills.size(), 2u);
    EXPECT_NEAR (fills[1].args[3], fills[0].args[3] / 2, 1.0);
}

// How far a raw note reaches into later measures is measured in the place handed, its mode and
// its measure, whatever the program's flag and the current measure say; the stored span is none.
TEST_F (RawNoteDrawing, ItsReachFollowsThePlacesModeAndMeasure)
{
    CRawNote* n = Raw (1920 + 960);
    struct Case
    {
        bool editMidi;
        int bar;   // the measure it is measured in
        int reach;
    };
    const std::vector<Case> cases { { false, 0, 0 }, { true, 0, 1 }, { true, 1, 0 } }; // from the last measure: none
    ASSERT_EQ (cases.size(), 3u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.bar);
        gFlags[kFlagEditMidiData] = c.editMidi ? 0 : 1;
        TItemPlace at = PlaceOf (ChainOf (*tb), nullptr);
        at.bar = &score->Bars()[c.bar];
        at.editMidi = c.editMidi;
        EXPECT_EQ (n->GetEndBar (at), c.reach);
        EXPECT_EQ (static_cast<const CScoreItem*> (n)->GetEndBar(), 0);
    }
}

TEST_F (RawNoteDrawing, HiddenUnselectedHeadIsNeitherDrawnNorHit)
{
    CRawNote* n = Raw (480);
    n->GetHead (0)->Set (CHead::kHidden, true);
    CRecordingArtist artist (800, 400);
    n->Draw (Dc (artist));
    EXPECT_EQ (artist.Calls ("FillRectAlt").size(), 0u);
    const TRect r = n->GetExtraRect (At (artist), 0);
    THitInfo hit {};
    EXPECT_FALSE (n->PtInItem (At (artist), { r.x + 1, r.y + 1 }, hit));
}
