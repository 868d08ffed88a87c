#include <gtest/gtest.h>
#include <vector>
#include "score/CStaff.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"
#include "ScoreFixture.h"

class StaffDraw : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        m_score = MakeScore (1, 2);
        m_staff = m_score->GetLine (0)->GetStaff (0);
        m_staff->m_yPos = 1000;
        m_artist.UseMusicFont (-1, 30.0f);
    }
    void TearDown() override
    {
        DrawingFixture::TearDown();
    }
    // the first system's context, drawn into the recording artist
    TDrawContext Dc() { return InSystem (ItemDrawContext (m_artist, *m_score), *m_score->GetLine (0)); }
    std::unique_ptr<CScore> m_score;
    CStaff* m_staff = nullptr;
    CRecordingArtist m_artist { 600, 400 };
};

TEST_F (StaffDraw, KeyChangeFromSharpsToAFlatCancelsFirst)
{
    // Key codes: 10 three sharps, 1 one flat.
    m_staff->DrawKeySig (Dc(), 100, 100, 1, 10, 0, 1, 2, false, 0, -1);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E261>", "<E261>", "<E261>", "<E260>" }));
    const auto calls = m_artist.Calls ("TextLeft");
    ASSERT_EQ (calls.size(), 4u);
    const double step = calls[1].args[0] - calls[0].args[0];
    EXPECT_GT (step, 0.0);
    // The flat stands half a step after the last natural's step.
    EXPECT_NEAR (calls[3].args[0] - calls[2].args[0], step + (int) step / 2, 1.0);

    m_artist.Clear();
    m_staff->DrawKeySig (Dc(), 100, 100, 1, 10, 0, 1, 1, false, 0, -1); // the new key only
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E260>" }));
    m_artist.Clear();
    m_staff->DrawKeySig (Dc(), 100, 100, 1, 10, 0, 0, 2, false, 0, -1); // no cancel: nothing to cancel
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E260>" }));
    m_artist.Clear();
    m_staff->DrawKeySig (Dc(), 100, 100, 0, 3, 0, 1, 2, false, 0, -1); // to C: three naturals
    EXPECT_EQ (m_artist.Texts().size(), 3);
}

TEST_F (StaffDraw, CompoundMeterOverOneDenominator)
{
    TMeter meter {};
    meter.topNum = 7;
    meter.botNum = 8;
    meter.flags = TMeter::kShowComp;
    meter.compTop[0] = 3;
    meter.compTop[1] = 2;
    meter.compTop[2] = 2;
    meter.compBot[0] = 8;
    THollywoodLine hw {};
    const int w = m_staff->DrawMeter (Dc(), 200, 0, &meter, &hw);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E083>", "<E582>", "<E082>", "<E582>", "<E082>", "<E088>" }));
    EXPECT_GT (w, 0);
    EXPECT_EQ (hw.centerHPos, 200 + w / 2);
    // The narrower denominator is centred under the numerators.
    const auto calls = m_artist.Calls ("TextLeft");
    EXPECT_GT (calls[5].args[0], calls[0].args[0]);
    EXPECT_LT (calls[5].args[0], calls[4].args[0]);
}

TEST_F (StaffDraw, CompositePairsAndPlainMeter)
{
    TMeter meter {};
    meter.topNum = 3;
    meter.botNum = 4;
    meter.flags = TMeter::kShowMain;
    m_staff->DrawMeter (Dc(), 200, 0, &meter, nullptr);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E083>", "<E084>" }));

    m_artist.Clear();
    meter.flags = TMeter::kShowComp;
    meter.compTop[0] = 3;
    meter.compTop[1] = 2;
    meter.compBot[0] = 4;
    meter.compBot[1] = 8;
    m_staff->DrawMeter (Dc(), 200, 0, &meter, nullptr);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E083>", "<E084>", "<E08D>", "<E082>", "<E088>" }));
}

TEST_F (StaffDraw, LedgerLines)
{
    struct Case
    {
        int sPos, lines;
    };
    for (const Case c : { Case { -7, 1 }, Case { -8, 2 }, Case { 5, 0 }, Case { 6, 1 }, Case { 10, 3 } })
    {
        SCOPED_TRACE (c.sPos);
        m_artist.Clear();
        m_staff->DrawLedgerLines (Dc(), 100, c.sPos, 0);
        EXPECT_EQ ((int) m_artist.Calls ("DrawHLine").size(), c.lines);
    }
}

namespace
{
// Keeps the palette indices chosen.
struct TIndexArtist : CRecordingArtist
{
    std::vector<int> indices;
    void SetColorIndex (int index) override
    {
        indices.push_back (index);
        CRecordingArtist::SetColorIndex (index);
    }
};
} // namespace

// A staff draws in the settings of the score its context names: while the current score is
// another one that shows no voice colours, a coloured key and time signature keep their colours.
TEST_F (StaffDraw, SignaturesTakeTheirColoursFromTheContextsScore)
{
    const std::unique_ptr<CScore> other = MakeScore (1, 2);
    TMeter meter {};
    meter.topNum = 3;
    meter.botNum = 4;
    meter.flags = TMeter::kShowMain;
    meter.color = 7;
    TIndexArtist artist;
    artist.UseMusicFont (-1, 30.0f);
    auto draw = [&] (CScore* current) {
        artist.indices.clear();
        TDrawContext dc = Dc();
        dc.artist = &artist;
        m_staff->DrawKeySig (dc, 100, 100, 1, 10, 0, 1, 2, false, 0, 5);
        m_staff->DrawMeter (dc, 200, 0, &meter, nullptr);
        return artist.indices;
    };
    const std::vector<int> plain = draw (m_score.get());
    m_score->m_bShowVoiceColors = true;
    const std::vector<int> coloured = draw (m_score.get());
    ASSERT_NE (coloured, plain); // the setting shows
    EXPECT_EQ (draw (other.get()), coloured);
}
