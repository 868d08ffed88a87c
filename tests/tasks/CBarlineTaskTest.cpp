// Barline kinds set at the start or end of the cursor's measure, each one undo step.
#include "TaskTestFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "drawing/CArtist.h"
#include "items/CJumper.h"
#include "score/CBar.h"
#include "items/CEnding.h"
#include "tasks/CAddEndingTask.h"
#include "tasks/CBarlineTask.h"
#include "tasks/CTaskRunner.h"

namespace
{
class BarlineTest : public TaskTest
{
protected:
    // A saved and reopened score of `tracks` tracks and six measures.
    void OpenBars (int tracks = 1)
    {
        CScore s;
        ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, 6, true));
        const juce::File f = File ("Bars.kstx");
        ASSERT_EQ (s.Save (f.getFullPathName()), 0);
        m_score = std::make_unique<CScore>();
        ASSERT_EQ (m_score->Open (f, gArtist, {}), 0);
        gActiveScore = m_score.get();
        m_score->Recalc (ProgramLayoutContext (m_score.get()));
    }
    // Runs `cmd` with the cursor in `bar` at `slot`, checking undo and redo.
    void Place (int cmd, int bar, int slot, bool expectChange = true)
    {
        m_score->SetCurrentBar (bar, slot);
        auto* task = new CBarlineTask();
        task->BeginCruise (m_score.get(), "Insert Bar Line", cmd, -1);
        CheckUndoRedo (task, expectChange);
    }
    CBar* Bar (int i) { return m_score->GetBar (i); }
    // "First Ending" with the cursor in `bar` and nothing selected, checking undo and redo.
    void AddFirstEnding (int bar)
    {
        m_score->SetCurrentBar (bar, 0);
        auto* task = new CAddEndingTask();
        task->BeginCruise (m_score.get(), "First Ending", 13321, -1);
        CheckUndoRedo (task);
    }
    bool EndsRepeat (int bar)
    {
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, JUMPER_OBJ);)
            if (! it->IsDeleted() && static_cast<CJumper*> (it)->m_kind == CJumper::kRepeat)
                return true;
        return false;
    }
};
} // namespace

TEST_F (BarlineTest, EachKindGoesToTheHalfOfTheMeasureTheCursorIsIn)
{
    const struct
    {
        int cmd, slot;
        int left, right;
        bool repeat;
    } cases[] = {
        { 13346, 100, 1, 0, false }, // double, left half: the start
        { 13346, 900, 0, 1, false }, // double, right half: the end
        { 13349, 100, 5, 0, false }, // dashed
        { 13349, 511, 5, 0, false },
        { 13349, 512, 0, 5, false },
        { 13348, 0, 2, 0, false },   // start repeat
        { 13348, 1023, 0, 3, true }, // end repeat with its jumper
        { 13347, 100, 0, 4, false }, // final: always the end
        { 13347, 900, 0, 4, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cmd) + " slot " + juce::String (c.slot));
        OpenBars();
        Place (c.cmd, 2, c.slot);
        EXPECT_EQ (Bar (2)->GetLeftType(), c.left);
        EXPECT_EQ (Bar (2)->GetRightType(), c.right);
        EXPECT_EQ (EndsRepeat (2), c.repeat);
        EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Insert Bar Line");
        // the neighbours stay as they were
        EXPECT_EQ (Bar (1)->GetRightType(), 0);
        EXPECT_EQ (Bar (3)->GetLeftType(), 0);
    }
}

TEST_F (BarlineTest, AStandardBarlineClearsTheBarlinesAroundTheMeasuresStart)
{
    OpenBars();
    Place (13348, 1, 1023); // measure 1 ends a repeat
    Place (13346, 2, 0);    // measure 2 starts with a double barline
    ASSERT_TRUE (EndsRepeat (1));
    ASSERT_EQ (Bar (2)->GetLeftType(), 1);
    Place (13345, 2, 100);
    EXPECT_FALSE (EndsRepeat (1));
    EXPECT_EQ (Bar (1)->GetRightType(), 0);
    EXPECT_EQ (Bar (2)->GetLeftType(), 0);
}

TEST_F (BarlineTest, AnyKindAtTheEndOfARepeatReplacesTheRepeat)
{
    OpenBars();
    Place (13348, 3, 1023);
    ASSERT_TRUE (EndsRepeat (3));
    Place (13346, 3, 900);
    EXPECT_FALSE (EndsRepeat (3));
    EXPECT_EQ (Bar (3)->GetRightType(), 1);
}

TEST_F (BarlineTest, AStandardBarlineOnTheFirstMeasureSwitchesTheLeftEdgeBarline)
{
    OpenBars (1);
    const bool edge = m_score->m_bLeftEdge;
    Place (13345, 0, 0);
    EXPECT_EQ (m_score->m_bLeftEdge, ! edge);
    Place (13345, 0, 0);
    EXPECT_EQ (m_score->m_bLeftEdge, edge);

    // with several tracks it only turns the barline on
    OpenBars (2);
    m_score->m_bLeftEdge = false;
    Place (13345, 0, 0);
    EXPECT_TRUE (m_score->m_bLeftEdge);
    Place (13345, 0, 0, false);
    EXPECT_TRUE (m_score->m_bLeftEdge);
}

TEST_F (BarlineTest, EveryKindCanBeHadAtTheEndOfTheLastMeasure)
{
    OpenBars();
    m_score->m_bDoubleBarAtEnd = true;
    const int last = m_score->GetNumBars() - 1;
    Place (13346, last, 900);
    EXPECT_EQ (Bar (last)->GetRightType(), 1);
    EXPECT_TRUE (m_score->m_bDoubleBarAtEnd);
    // a standard end would still be drawn as the final barline: the score's setting goes
    Place (13345, last, 900);
    EXPECT_EQ (Bar (last)->GetRightType(), 0);
    EXPECT_FALSE (m_score->m_bDoubleBarAtEnd);
    CTaskRunner::Undo (*m_score);
    EXPECT_TRUE (m_score->m_bDoubleBarAtEnd);
    EXPECT_EQ (Bar (last)->GetRightType(), 1);
}

namespace
{
const CEnding* EndingIn (CBar* bar) { return static_cast<const CEnding*> (bar->GetEnding()); }
} // namespace

TEST_F (BarlineTest, FirstEndingCoversTheCursorsMeasureAndTheNextWithAFinalEndingAfter)
{
    OpenBars();
    AddFirstEnding (2);
    const CEnding* first = EndingIn (Bar (2));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->m_kind, CJumper::kFirstEnding);
    EXPECT_EQ (first->m_targetBar, 2);
    EXPECT_EQ (first->m_numPasses, 1);
    EXPECT_EQ (first->m_endHOffset, -48);
    EXPECT_TRUE (EndsRepeat (3));
    const CEnding* final = EndingIn (Bar (4));
    ASSERT_NE (final, nullptr);
    EXPECT_EQ (final->m_kind, CJumper::kFinalEnding);
    // both numbers print with their period
    EXPECT_EQ (first->GetText(), "1.");
    EXPECT_EQ (final->GetText(), "2.");
    EXPECT_EQ (final->m_numPasses, 2);
    EXPECT_EQ (final->m_endHeight, 0);
    EXPECT_EQ (final->m_targetBar, 1);
    for (int b : { 0, 1, 3, 5 })
        EXPECT_EQ (EndingIn (Bar (b)), nullptr) << b;
}

TEST_F (BarlineTest, FirstEndingInTheLastMeasureHasNoFinalEnding)
{
    OpenBars();
    AddFirstEnding (5);
    const CEnding* first = EndingIn (Bar (5));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->m_targetBar, 1);
    EXPECT_TRUE (EndsRepeat (5));
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ (EndingIn (Bar (b)), nullptr) << b;
}
