// A multi-measure rest drawn in its score: the score's fonts for the count and the range, the
// shown measure numbers, the staff that carries the range, the room of the automatic final
// barline and the jazz look.
#include <gtest/gtest.h>
#include "items/CBarNumber.h"
#include "items/CMultiRest.h"
#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"
#include "../score/ScoreFixture.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/TScoreFontSet.h"

namespace
{
constexpr int kRangeSize = 11, kCountSize = 17;

// Two tracks of eight measures; measures 0-3 are one rest in each track.
struct MultiRestDraw : DrawingFixture
{
    std::unique_ptr<CScore> score;
    CMultiRest* rests[2] {};

    void SetUp() override
    {
        DrawingFixture::SetUp();
        score = MakeScore (2, 8);
        score->m_zoomPct = 100;
        for (int t = 0; t < 2; ++t)
            score->Lines()[0].GetStaff (t)->m_yPos = 2000 + 3000 * t;
        for (auto& set : score->m_fontSets)
        {
            set.fonts[TScoreFontSet::kBarNum] = TFontInfo { gDefaultTextFont.index, kRangeSize, 0, 0 };
            set.fonts[TScoreFontSet::kMultiRest] = TFontInfo { gDefaultTextFont.index, kCountSize, 1, 0 };
        }
        score->GetBar (0)->m_multiBarAmount = 4;
        for (int t = 0; t < 2; ++t)
        {
            CTrkBar* tb = score->GetTrkBar (t, 0);
            rests[t] = static_cast<CMultiRest*> (tb->CreateItem (MULTIREST_OBJ, 0));
            ASSERT_NE (rests[t], nullptr);
            rests[t]->Set (CMultiRest::kShowRange, true);
            rests[t]->m_pctWidth = 100;
        }
    }

    // The texts and calls of one draw of the track's rest.
    std::unique_ptr<CRecordingArtist> Draw (int track)
    {
        auto artist = std::make_unique<CRecordingArtist> (2000, 8000);
        CTrkBar* tb = score->GetTrkBar (track, 0);
        rests[track]->Draw (ItemDrawContext (*artist, *score, tb));
        return artist;
    }
};
} // namespace

TEST_F (MultiRestDraw, CountAndRangeUseTheScoresFontsAndShownNumbers)
{
    CBarNumber numbers;
    numbers.IBarItem (0, 0, 0);
    numbers.m_numberOffset = 10;
    ASSERT_NE (score->GetBar (0)->AddItem (&numbers), nullptr);
    const auto drawn = Draw (0);
    const CRecordingArtist& a = *drawn;
    EXPECT_EQ (a.Texts(), (juce::StringArray { "11", "14", "4" }));
    const auto fonts = a.Calls ("SetFont");
    ASSERT_EQ (fonts.size(), 3u); // the range, the count, the font put back
    EXPECT_FLOAT_EQ ((float) fonts[0].args[2], score->ScaleToScreenF ((float) kRangeSize));
    EXPECT_FLOAT_EQ ((float) fonts[1].args[2], score->ScaleToScreenF ((float) kCountSize));
    EXPECT_EQ ((int) fonts[1].args[1], 1) << "the count's own style";
}

// The range is in the numbers the page prints: a rest the layout counts as the fourth measure
// (after a pickup it is the fifth of the score) shows 4 - 7.
TEST_F (MultiRestDraw, TheRangeCountsAsThePagePrints)
{
    score->GetBar (0)->m_measureNumber.actualNumber = 3;
    EXPECT_EQ (Draw (0)->Texts(), (juce::StringArray { "4", "7", "4" }));
}

// Without a measure-number item the range stands once over the system; with one, on its staff.
TEST_F (MultiRestDraw, TheRangeStandsOnOneStaff)
{
    struct TCase
    {
        int numberTrack; // -1: no measure-number item
        int withRange;
    };
    for (const TCase c : { TCase { -1, 0 }, TCase { 1, 1 } })
    {
        if (c.numberTrack >= 0)
        {
            CBarNumber numbers;
            numbers.IBarItem (0, 0, 0);
            numbers.m_track = (uint8_t) c.numberTrack;
            ASSERT_NE (score->GetBar (0)->AddItem (&numbers), nullptr);
        }
        for (int t = 0; t < 2; ++t)
        {
            const juce::StringArray texts = Draw (t)->Texts();
            if (t == c.withRange)
                EXPECT_EQ (texts, (juce::StringArray { "1", "4", "4" })) << "track " << t;
            else
                EXPECT_EQ (texts, (juce::StringArray { "4" })) << "track " << t << ": the count only";
        }
    }
}

TEST_F (MultiRestDraw, TheAutomaticFinalBarlineShortensARestThatEndsTheScore)
{
    const CStaff* staff = score->Lines()[0].GetStaff (0);
    const float sp = staff->GetSpaceSize (score.get(), 0);
    auto rightEnd = [this] {
        TPoint a, b;
        EXPECT_TRUE (rests[0]->FindEndPoints (score->GetPage (0), score->GetBar (0), score->Lines()[0].GetStaff (0), a, b));
        return b.x;
    };
    score->m_bDoubleBarAtEnd = true;
    const int inside = rightEnd();
    score->m_bDoubleBarAtEnd = false;
    EXPECT_EQ (rightEnd(), inside) << "a run inside the score";
    score->GetBar (0)->m_multiBarAmount = 8; // now up to the last measure
    const int plain = rightEnd();
    score->m_bDoubleBarAtEnd = true;
    EXPECT_EQ (rightEnd(), plain - (int) (2.0f * sp));
    score->GetBar (7)->SetRightType (1); // a barline of its own: none added
    EXPECT_EQ (rightEnd(), plain);
}

TEST_F (MultiRestDraw, TheJazzFontSetDrawsStrokes)
{
    const auto plain = Draw (0);
    EXPECT_EQ (plain->Calls ("FillPath").size(), 1u);
    EXPECT_EQ (plain->Calls ("FillRectF").size(), 2u) << "two caps";
    score->m_fontType = 1;
    const auto jazz = Draw (0);
    EXPECT_EQ (jazz->Calls ("FillPath").size(), 0u);
    EXPECT_EQ (jazz->Calls ("StrokePath").size(), 2u) << "the two strokes of the bar";
    EXPECT_EQ (jazz->Calls ("FillRectF").size(), 0u);
    EXPECT_EQ (jazz->Calls ("DrawLine").size(), 3u) << "the range's dash and two slanted caps";
}

// With the command key the measure's rests of the other tracks take over a drag's change:
// the count's side and distance after a body drag, the width after an end drag.
TEST_F (MultiRestDraw, TheCommandKeyCarriesADragToTheOtherTracks)
{
    struct TCase
    {
        int kind;
        bool command;
        bool carried;
    };
    for (const TCase c : { TCase { 1, false, false }, TCase { 1, true, true }, TCase { 100, true, true } })
    {
        rests[1]->m_vOffset = 0;
        rests[1]->m_pctWidth = 100;
        rests[1]->Set (CMultiRest::kShowBelow, false);
        rests[0]->m_vOffset = 240;
        rests[0]->m_pctWidth = 60;
        rests[0]->Set (CMultiRest::kShowBelow, true);
        TDragInfo drag;
        drag.score = score.get();
        drag.place.bar = score->GetBar (0);
        drag.hit.kind = c.kind;
        drag.moved = true;
        drag.command = c.command;
        rests[0]->EndDrag (drag);
        const bool body = c.kind == 1;
        EXPECT_EQ (rests[1]->m_vOffset, c.carried && body ? 240 : 0) << c.kind << " " << c.command;
        EXPECT_EQ (rests[1]->Has (CMultiRest::kShowBelow), c.carried && body);
        EXPECT_EQ (rests[1]->m_pctWidth, c.carried && ! body ? 60 : 100);
    }
}

// The count's box is where the count is drawn, over the staff: texts placed over the staff
// keep clear of it.
TEST_F (MultiRestDraw, TheCountsBoxIsWhereItIsDrawn)
{
    rests[0]->Set (CMultiRest::kShowRange, false);
    auto artist = std::make_unique<CRecordingArtist> (2000, 8000);
    CTrkBar* tb = score->GetTrkBar (0, 0);
    const TDrawContext dc = ItemDrawContext (*artist, *score, tb);
    rests[0]->Draw (dc);
    const auto counts = artist->Calls ("TextCenter");
    ASSERT_EQ (counts.size(), 1u);
    EXPECT_EQ (counts[0].text, "4");
    const float x = (float) counts[0].args[0], y = (float) counts[0].args[1];

    TItemPlace place;
    place.artist = artist.get();
    place.score = score.get();
    place.bar = dc.bar;
    place.staff = dc.staff;
    place.trkBar = tb;
    place.line = dc.line;
    place.page = dc.page;
    const TRect r = rests[0]->GetCountRect (place);
    ASSERT_GT (r.w, 0);
    ASSERT_GT (r.h, (int) (0.5f * kCountSize * score->ScaleToScreenF (1.0f))) << "the digits' height";
    EXPECT_NEAR (r.x + r.w / 2.0f, x, 1.0f);
    EXPECT_NEAR ((float) (r.y + r.h), y, 1.0f) << "the box stands on the count's baseline";
    EXPECT_LT (r.y + r.h, dc.staff->GetTopLineY (dc.page, 0)) << "the count stands over the staff";
    EXPECT_GT (r.y, rests[0]->GetRect (place).y - 8 * (int) dc.staff->GetSpaceSize (score.get(), 0));

    // the count hidden behind the range: none printed, no box
    rests[0]->Set (CMultiRest::kHideMain, true);
    rests[0]->Set (CMultiRest::kShowRange, true);
    EXPECT_EQ (rests[0]->GetCountRect (place).w, 0);
}
