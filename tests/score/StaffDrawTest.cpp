#include <gtest/gtest.h>
#include <vector>
#include "score/CStaff.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"
#include "ScoreFixture.h"
#include "score/CTrack.h"
#include "score/TScoreCursor.h"
#include "score/TScoreFontSet.h"
#include "app/AppGlobals.h"
#include <algorithm>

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

// A meter set to the alternate font draws in the score's meter font: a text font shows its own
// digits, a music font keeps the glyphs, and common time in a text font falls back to the glyph.
TEST_F (StaffDraw, AlternateFontMeterDrawsInTheScoresMeterFont)
{
    TMeter meter {};
    meter.topNum = 3;
    meter.botNum = 4;
    meter.flags = TMeter::kShowMain | TMeter::kAlternateFont;
    TFontInfo& alt = m_score->m_fontSets[std::clamp<int> (m_score->m_fontType, 0, 2)].fonts[TScoreFontSet::kAltMeter];
    alt = TFontInfo { gDefaultTextFont.index, 24, 1, 0 };
    THollywoodLine hw {};
    m_staff->DrawMeter (Dc(), 200, 0, &meter, &hw);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "3", "4" }));
    const auto digits = m_artist.Calls ("TextLeft");
    ASSERT_EQ (digits.size(), 2u);
    const int mid = m_staff->GetStaffY (m_score->GetLine (0)->GetPage(), 0);
    EXPECT_NEAR (digits[0].args[1], mid, 1.0) << "the upper number stands on the middle line";
    EXPECT_GT (digits[1].args[1], digits[0].args[1]);
    bool textFont = false;
    for (const auto& c : m_artist.Calls ("SetFont"))
        textFont = textFont || (int) c.args[0] == gDefaultTextFont.index;
    EXPECT_TRUE (textFont);

    // the gap offsets move the numbers apart
    m_artist.Clear();
    hw.topGapOffset = 100;
    hw.bottomGapOffset = 100;
    m_staff->DrawMeter (Dc(), 200, 0, &meter, &hw);
    const auto apart = m_artist.Calls ("TextLeft");
    ASSERT_EQ (apart.size(), 2u);
    EXPECT_LT (apart[0].args[1], digits[0].args[1]);
    EXPECT_GT (apart[1].args[1], digits[1].args[1]);

    m_artist.Clear();
    meter.flags |= TMeter::kCommonTime;
    m_staff->DrawMeter (Dc(), 200, 0, &meter, nullptr);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E08A>" }));

    // without the alternate font the music font's digits
    m_artist.Clear();
    meter.flags = TMeter::kShowMain;
    m_staff->DrawMeter (Dc(), 200, 0, &meter, nullptr);
    EXPECT_EQ (m_artist.Texts(), juce::StringArray ({ "<E083>", "<E084>" }));
}

// The row markers a tool drags are drawn at the staff's start while the tool shows them, with
// the guide line across the staff when it is on, and never on paper.
TEST_F (StaffDraw, RowIndicatorsShowWhileTheirToolAsksForThem)
{
    auto markers = [&] (TDrawMode mode) {
        m_artist.Clear();
        TDrawContext dc = Dc();
        dc.mode = mode;
        dc.staff = m_staff;
        m_staff->Draw (dc);
        return (int) m_artist.Calls ("FillPath").size();
    };
    ASSERT_EQ (markers (TDrawMode::kScreen), 0);
    m_staff->m_numChordRows = 2;
    m_score->m_cursor.m_bShowChordRows = 1;
    EXPECT_EQ (markers (TDrawMode::kScreen), 2);
    EXPECT_EQ (markers (TDrawMode::kPrint), 0);
    const auto path = m_artist.Calls ("FillPath");
    m_score->m_cursor.m_bShowChordRows = 0;
    m_score->m_cursor.m_bShowSlashChords = 1;
    EXPECT_EQ (markers (TDrawMode::kScreen), 1);
    const int lines = (int) m_artist.Calls ("DrawHLine").size();
    m_staff->SetIndicatorLine (8, true);
    EXPECT_EQ (markers (TDrawMode::kScreen), 1);
    EXPECT_EQ ((int) m_artist.Calls ("DrawHLine").size(), lines + 1) << "the guide line";
    m_score->m_cursor.m_bShowSlashChords = 0;
}

// "Show tuning above staff" draws the string numbers in two columns, the tuning's name when it is
// not the plain guitar's, and each open string's pitch.
TEST_F (StaffDraw, TuningAboveATablatureStaff)
{
    CTrack* track = m_score->GetTrack (0);
    track->m_numStrings = 6;
    const int guitar[6] = { 76, 71, 67, 62, 57, 52 }; // written an octave up, as the tunings table stores them
    for (int i = 0; i < 6; ++i)
        track->m_tunings[i] = guitar[i];
    TDrawContext dc = Dc();
    dc.staff = m_staff;
    m_staff->DrawTuning (dc, *track);
    const juce::StringArray texts = m_artist.Texts();
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (texts.contains (CRecordingArtist::Encode (juce::String::charToString ((juce::juce_wchar) (0xE834 + i))))) << i;
    EXPECT_EQ (texts.indexOf ("Guitar"), -1) << "the plain guitar's name is left out";
    int equals = 0;
    for (const auto& t : texts)
        equals += t == "=" ? 1 : 0;
    EXPECT_EQ (equals, 6);
    EXPECT_TRUE (texts.contains ("E") && texts.contains ("B") && texts.contains ("G") && texts.contains ("D")) << texts.joinIntoString ("|");
    // two columns of three
    const auto numbers = m_artist.Calls ("TextLeft");
    ASSERT_GE (numbers.size(), 6u);
    EXPECT_EQ (numbers[0].args[0], numbers[2].args[0]);
    EXPECT_GT (numbers[3].args[0], numbers[0].args[0]);
    EXPECT_EQ (numbers[3].args[1], numbers[0].args[1]);
    EXPECT_GT (m_staff->m_labelRect[2], 0) << "the label can be hit";

    // another tuning names itself
    m_artist.Clear();
    track->m_tunings[5] = 50; // drop D
    m_staff->DrawTuning (dc, *track);
    EXPECT_TRUE (m_artist.Texts().contains ("Guitar Drop D")) << m_artist.Texts().joinIntoString ("|");
}
