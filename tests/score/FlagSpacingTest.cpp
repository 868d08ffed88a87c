// The room an unbeamed note's flag asks of the measure's spacing.
#include <gtest/gtest.h>
#include <vector>
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "libraries/TNoteSpacing.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/TSpacingEntry.h"
#include "support/DrawingFixture.h"
#include "LayoutItems.h"
#include "ScoreFixture.h"

namespace
{
struct FlagSpacingTest : DrawingFixture
{
    void SetUp() override
    {
        DrawingFixture::SetUp();
        NewScore();
    }
    void TearDown() override
    {
        score.reset();
        DrawingFixture::TearDown();
    }
    void NewScore()
    {
        score = MakeScore (1, 1);
        score->Bars()[0].Init (score.get(), 0, 4);
        tb = score->GetTrkBar (0, 0);
    }
    std::unique_ptr<CScore> score;
    CTrkBar* tb = nullptr;
};
} // namespace

TEST_F (FlagSpacingTest, AnUnbeamedUpStemFlagKeepsItsRoomBeforeTheNextPosition)
{
    struct Case
    {
        const char* what;
        int index;
        bool up, beamed;
        float tighten; // the note-spacing table's factor
        std::vector<int> clocks;
        bool widened;
    };
    const Case cases[] = {
        { "sixteenth", 5, true, false, 1.0f, { 0, 120, 240 }, true },
        { "beamed sixteenth", 5, true, true, 1.0f, { 0, 120, 240 }, false },
        { "stem-down sixteenth", 5, false, false, 1.0f, { 0, 120, 240 }, false },
        { "eighth, the table leaving room", 4, true, false, 1.0f, { 0, 240, 480 }, false },
        { "eighth in a tight table", 4, true, false, 0.7f, { 0, 240, 480 }, true },
        { "sixteenth before the barline", 5, true, false, 1.0f, { 0 }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        NewScore();
        TNoteSpacing table;
        SetDefaultNoteSpacing (table);
        ApplyNoteSpacingMode (table, kSpacingNormal, c.tighten);
        score->SetNoteSpacingTable (LayoutContextOf (score.get(), &gScreenArtist, {}), table, false);
        CRawNote* n = AddLayoutNote (tb, 0, 0, 0, 0, 71, 0, c.index);
        n->SetStemUp (c.up);
        n->SetValueFlag (CRawHead::kBeamed, c.beamed);
        const auto t = MeasureSpacing (tb, c.clocks);
        const int own = score->GetNoteWidth (c.index, false, false);
        if (c.widened)
            EXPECT_GT (t[0].width, own);
        else
            EXPECT_EQ (t[0].width, own);
    }
}

TEST_F (FlagSpacingTest, AFlagKeepsItsRoomBeforeTheOtherVoicesNextNote)
{
    // an eighth of the upper voice over sixteenths of the lower: its flag reaches over the
    // lower voice's second note, which is what the first position must make room for
    CRawNote* eighth = AddLayoutNote (tb, 0, 0, 0, 4, 76, 0, 4);
    eighth->SetStemUp (true);
    for (int k = 0; k < 4; ++k)
        AddLayoutNote (tb, 1, 120 * k, 0, -4, 64, 0, 5)->SetStemUp (false);
    const auto t = MeasureSpacing (tb, { 0, 120, 240, 360 });
    const int sixteenth = score->GetNoteWidth (5, false, false);
    EXPECT_GT (t[0].width, sixteenth);
    EXPECT_EQ (t[1].width, sixteenth); // past its flag the eighth asks for nothing more
}

