/*
 * Checks how the bar slider chooses the measures it numbers, lists the marks of one measure,
 * builds and runs the bar menu, and turns its value into text. Tests that need a score create an
 * ActiveScore first, because the functions under test are handed no score and work from the one
 * behind the global pointers. Each test then changes a few CBar fields and compares the exact
 * texts that come back.
 */
#include <gtest/gtest.h>
#include "controls/CBarSlider.h"
#include "commands/CurrentRecords.h"
#include "items/CKeySig.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "../score/ScoreFixture.h"

namespace
{
struct ActiveScore
{
    // The loop starts at 1, so bar 0 keeps its meter flag and contributes a meter mark, while
    // later bars show only what a test gives them.
    explicit ActiveScore (int bars) : score (MakeScore (1, bars))
    {
        gActiveScore = gMainScore = score.get();
        // Only a meter change shows its meter.
        for (int i = 1; i < bars; ++i)
            score->GetBar (i)->m_flags &= (uint16_t) ~CBar::kShowMeter;
    }
    // The body runs before the score member is destroyed, so the globals are cleared while the
    // score still exists.
    ~ActiveScore() { gActiveScore = gMainScore = nullptr; }
    std::unique_ptr<CScore> score;
};
} // namespace

TEST (BarSlider, NumberedMeasures)
{
    struct Case
    {
        int bars, first, step, last;
        float height;
    };
    for (const Case c : { Case { 300, 16, 16, 288, 10.0f }, Case { 64, 4, 4, 60, 12.0f }, Case { 150, 8, 8, 144, 11.0f },
                          Case { 600, 32, 32, 576, 10.0f } })
    {
        SCOPED_TRACE (c.bars);
        const auto bars = CBarSlider::GetNumberedBars (c.bars);
        ASSERT_FALSE (bars.empty());
        EXPECT_EQ (bars.front(), c.first);
        EXPECT_EQ (bars.back(), c.last);
        // Both ends count: for 300 bars, (288 - 16) / 16 + 1 = 18 numbers. With 64 bars the last
        // number is 60, so the final bar stays unnumbered although 64 is a multiple of 4.
        EXPECT_EQ ((int) bars.size(), (c.last - c.first) / c.step + 1);
        EXPECT_EQ (CBarSlider::GetNumberFontHeight (c.bars), c.height);
    }
}

TEST (BarSlider, MarksOfAThreeFourStartRepeat)
{
    ActiveScore a (4);
    CBar* b = a.score->GetBar (0);
    b->m_meter.topNum = 3;
    b->m_meter.botNum = 4;
    b->SetLeftType (2);
    std::vector<TBarMark> marks;
    GetBarMarks (marks, 0, false);
    ASSERT_EQ (marks.size(), 2u);
    EXPECT_EQ (marks[0].text, "3/4");
    EXPECT_EQ (marks[0].kind, 6);
    EXPECT_EQ (marks[1].text, "Begin Repeat");
    EXPECT_EQ (marks[1].kind, 3);

    // Emptied first, so that front() can only come from the second call, where the true flag puts
    // the page and bar heading ahead of the marks.
    marks.clear();
    GetBarMarks (marks, 0, true);
    EXPECT_EQ (marks.front().text, "Page 1 Bar 1");
}

TEST (BarSlider, EndRepeatAndKeySignatureMarks)
{
    ActiveScore a (4);
    CBar* b = a.score->GetBar (2);
    b->SetRightType (3);
    CTrkBar* tb = a.score->GetTrkBar (0, 2);
    auto* k = static_cast<CKeySig*> (tb->CreateItem (KEYSIG_OBJ, 0));
    ASSERT_NE (k, nullptr);
    k->IBarItem (0, 0, 0);
    // Key code 0 reads as C major or A minor; the minor flag decides which of the two names is
    // shown.
    k->m_key = 0;
    k->SetKeyFlag (CKeySig::kMinor, true);
    std::vector<TBarMark> marks;
    GetBarMarks (marks, 2, false);
    ASSERT_EQ (marks.size(), 2u);
    EXPECT_EQ (marks[0].text, "A minor");
    EXPECT_EQ (marks[0].kind, 5);
    EXPECT_EQ (marks[1].text, "End Repeat");
    // The right bar line is listed last and carries 0x7FFF, the largest signed 16-bit value, as
    // its clock.
    EXPECT_EQ (marks[1].clock, 0x7FFF);
}

TEST (BarSlider, MenuLabelsAndResult)
{
    ActiveScore a (8);
    a.score->GetBar (5)->m_measureNumber.actualNumber = 5;
    a.score->GetBar (5)->SetLeftType (2);
    a.score->GetBar (5)->SetRightType (3);
    const auto items = GetBarMenuItems();
    // Measure 0 shows its meter; measure 5 two marks.
    ASSERT_EQ (items.size(), 3u);
    // Item ids are the measure index plus one, so index 5 has id 6. The second mark of the same
    // measure repeats the id and has dots in place of the bar number.
    EXPECT_EQ (items[1].first, 6);
    EXPECT_EQ (items[1].second, "Bar 6 Begin Repeat");
    EXPECT_EQ (items[2].first, 6);
    EXPECT_EQ (items[2].second, "..........End Repeat");

    CScopedModalScript script ([] (const TModalRequest& r) {
        EXPECT_EQ (r.kind, TModalRequest::kPopupMenu);
        return TModalAnswer { 6, {} };
    });
    ShowBarMenu();
    // The scripted answer 6 is turned back into index 5.
    EXPECT_EQ (a.score->GetCursor().m_bar, 5);
    EXPECT_EQ (a.score->GetCursor().m_slot, 0);
}

TEST (BarSlider, ValueText)
{
    ActiveScore a (4);
    a.score->GetBar (1)->SetLeftType (7);
    CBarSlider slider;
    EXPECT_EQ (slider.getTextFromValue (1.0), "Page 1 Bar 2\n Left Double Bar");
    // Without an active score the slider must give empty text.
    gActiveScore = nullptr;
    EXPECT_TRUE (slider.getTextFromValue (1.0).isEmpty());
}
