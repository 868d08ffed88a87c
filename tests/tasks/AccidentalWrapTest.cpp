// Edits under automatic spacing and wrapping, on a laid-out score of two tracks: accidentals,
// filled rests and Justify.
#include <gtest/gtest.h>
#include <memory>
#include "../score/LayoutItems.h"
#include "TaskTestFixture.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CLine.h"
#include "score/CSelect.h"
#include "score/TLayoutContext.h"
#include "support/PagePicture.h"
#include "tasks/CAddAccidentalTask.h"
#include "tasks/CFillRestTask.h"
#include "tasks/CJustifyTask.h"

namespace
{
class AccidentalWrapTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        m_space = gPrefs.m_bAutoSpace;
        m_wrap = gPrefs.m_bAutoWrap;
        gPrefs.m_bAutoSpace = gPrefs.m_bAutoWrap = 1;
    }
    void TearDown() override
    {
        gPrefs.m_bAutoSpace = m_space;
        gPrefs.m_bAutoWrap = m_wrap;
        gActiveScore = nullptr;
        m_score.reset();
        PageFixture::TearDown();
    }
    // Sixteenths from G4 to D5 in every measure, laid out in systems: dense enough that sharps
    // on every note of a system make it overflow.
    void Build (int bars)
    {
        static constexpr int kPitch[5] = { 67, 69, 71, 72, 74 };
        m_score = std::make_unique<CScore>();
        ASSERT_TRUE (m_score->SetupNewScore (LayoutContextOf (m_score.get(), &gScreenArtist, {}), 2, bars, false));
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < bars; ++b)
                for (int q = 0; q < 16; ++q)
                {
                    const int step = (b + q + t) % 5;
                    AddLayoutNote (m_score->GetTrkBar (t, b), 0, 120 * q, 64 * q, step - 2, kPitch[step], 0, 5);
                }
        m_score->Renumber (false);
        const TLayoutContext lc = LayoutContextOf (m_score.get(), &gScreenArtist, {});
        for (int b = 0; b < bars; ++b)
        {
            for (int t = 0; t < 2; ++t)
                m_score->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
            m_score->GetBar (b)->BuildBeatChart (lc, true);
        }
        m_score->Recalc (lc);
        m_score->FormatSystems (lc, false, false, 0, nullptr);
        gActiveScore = m_score.get();
    }

    // A lone quarter at the start of every measure of both tracks.
    void BuildQuarters (int bars)
    {
        m_score = std::make_unique<CScore>();
        ASSERT_TRUE (m_score->SetupNewScore (LayoutContextOf (m_score.get(), &gScreenArtist, {}), 2, bars, false));
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < bars; ++b)
                AddLayoutNote (m_score->GetTrkBar (t, b), 0, 0, 0, 0, 71);
        LayOut (bars);
    }
    void LayOut (int bars)
    {
        m_score->Renumber (false);
        const TLayoutContext lc = LayoutContextOf (m_score.get(), &gScreenArtist, {});
        for (int b = 0; b < bars; ++b)
        {
            for (int t = 0; t < 2; ++t)
                m_score->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
            m_score->GetBar (b)->BuildBeatChart (lc, true);
        }
        m_score->Recalc (lc);
        m_score->FormatSystems (lc, false, false, 0, nullptr);
        gActiveScore = m_score.get();
    }
    void SelectMeasures (int track, int first, int last)
    {
        for (int b = first; b <= last; ++b)
        {
            CTrkBar* tb = m_score->GetTrkBar (track, b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                m_score->GetSelection()->AddItem (it, CSelect::kAllParts, tb, nullptr);
        }
    }

    std::unique_ptr<CScore> m_score;
    uint8_t m_space = 0, m_wrap = 0;
};
} // namespace

// Sharps that make the first system overflow push its last measure on, and every later
// system follows; one undo puts all of them back as they were.
TEST_F (AccidentalWrapTest, SharpsThatWrapTheSystemUndoEveryLaterSystem)
{
    Build (30);
    ASSERT_GE (m_score->GetLineCount(), 4);
    const int first = m_score->GetLine (0)->m_numBars;
    ASSERT_GT (first, 2);
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < first; ++b)
        {
            CTrkBar* tb = m_score->GetTrkBar (t, b);
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
                m_score->GetSelection()->AddItem (it, CSelect::kAllParts, tb, nullptr);
        }
    auto* task = new CAddAccidentalTask();
    task->BeginCruise (m_score.get(), "Change Accidental", 20503, 1);
    TaskCheck::UndoRedo (*m_score, task);
    EXPECT_LT (m_score->GetLine (0)->m_numBars, first) << "the sharps pushed a measure on";
}

// Rests filled into the first system's lone quarters widen its measures until it wraps: the
// measures pushed on and every later system undo with them.
TEST_F (AccidentalWrapTest, FilledRestsThatWrapTheSystemUndoEveryLaterSystem)
{
    BuildQuarters (40);
    ASSERT_GE (m_score->GetLineCount(), 2);
    const int first = m_score->GetLine (0)->m_numBars;
    ASSERT_GT (first, 2);
    SelectMeasures (0, 0, first - 1);
    auto* task = new CFillRestTask();
    task->BeginCruise (m_score.get(), "Fill in Rests", 9266, 0);
    TaskCheck::UndoRedo (*m_score, task);
    EXPECT_LT (m_score->GetLine (0)->m_numBars, first) << "the rests pushed a measure on";
}

// Justify respaces the systems of its measures: the measures of those systems outside the
// selection take new widths too, and undo gives them back.
TEST_F (AccidentalWrapTest, JustifyUndoesTheMeasuresBesideItsRange)
{
    gPrefs.m_bAutoWrap = 0;
    BuildQuarters (8);
    const int bars = m_score->GetLine (0)->m_numBars;
    ASSERT_GT (bars, 2);
    // quarters entered in the first measure without spacing it
    for (int t = 0; t < 2; ++t)
        for (int clock : { 480, 960, 1440 })
            AddLayoutNote (m_score->GetTrkBar (t, 0), 0, clock, clock * 1024 / 1920, 0, 71);
    const int last = m_score->GetBar (bars - 1)->m_width;
    SelectMeasures (0, 0, 0);
    auto* task = new CJustifyTask();
    task->BeginCruise (m_score.get(), "Justify", 9267, 0);
    TaskCheck::UndoRedo (*m_score, task);
    EXPECT_NE (m_score->GetBar (bars - 1)->m_width, last) << "the system's last measure was respaced";
}
