// System and page breaks, wrapping measures and systems, splitting and combining systems,
// each from its menu id through the document layer.
#include "StructureFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "tasks/CTaskRunner.h"

namespace
{
class BreaksTest : public StructureTest
{
protected:
    // One track of `bars` measures laid out four to a system.
    CScore* Open (int bars, int cursorBar)
    {
        return OpenBuilt (1, bars, cursorBar, [bars] (CScore& s) {
            std::vector<int> counts;
            for (int left = bars; left > 0; left -= 4)
                counts.push_back (std::min (4, left));
            s.ApplySystemBreaks (ProgramLayoutContext (&s), false, counts);
        });
    }
    static std::vector<int> Systems (CScore* s)
    {
        std::vector<int> out;
        for (int i = 0; i < s->GetLineCount(); ++i)
            out.push_back (s->GetLine (i)->m_numBars);
        return out;
    }
};
} // namespace

TEST_F (BreaksTest, ASystemBreakTwiceIsRemovedAgain)
{
    CScore* s = Open (8, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9236, 0);
    EXPECT_EQ (s->GetBar (1)->m_lineBreak, 2);
    EXPECT_EQ (s->GetLine (0)->m_numBars, 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Enter Break");
    CheckUndoRedo (s, before);
    gDocManager.DoCommand (9236, 0);
    EXPECT_EQ (s->GetBar (1)->m_lineBreak, 0);
    // a page break replaces it
    gDocManager.DoCommand (9236, 0);
    gDocManager.DoCommand (9237, 0);
    EXPECT_EQ (s->GetBar (1)->m_lineBreak, 1);
}

TEST_F (BreaksTest, WrappingMeasuresMovesThemBetweenSystems)
{
    CScore* s = Open (9, 0); // 4 + 4 + 1
    s->m_engraver.barsPerLine = 4; // the wraps fill a system to the score's count
    ASSERT_EQ (Systems (s), (std::vector<int> { 4, 4, 1 }));
    // a one-measure system gives none away
    s->SetCurrentBar (8, 0);
    const int undo = s->GetUndoCount();
    gDocManager.DoCommand (9222, 0);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (Systems (s), (std::vector<int> { 4, 4, 1 }));

    // the last system takes the measure
    s->SetCurrentBar (0, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9222, 0);
    EXPECT_EQ (Systems (s), (std::vector<int> { 3, 4, 2 }));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Wrap Measure");
    CheckUndoRedo (s, before);
}

TEST_F (BreaksTest, AFullLastSystemPassesTheMeasureToANewOne)
{
    CScore* s = Open (8, 0); // 4 + 4
    s->m_engraver.barsPerLine = 4; // the wraps fill a system to the score's count
    ASSERT_EQ (Systems (s), (std::vector<int> { 4, 4 }));
    gDocManager.DoCommand (9222, 0);
    EXPECT_EQ (Systems (s), (std::vector<int> { 3, 4, 1 }));
    // more on the last system appends a measure
    s->SetCurrentBar (8, 0);
    gDocManager.DoCommand (9221, 0);
    EXPECT_EQ (s->GetNumBars(), 9);
}

TEST_F (BreaksTest, AnotherSystemOnTheLastPageBringsNewMeasures)
{
    CScore* s = Open (6, 5); // 4 + 2
    s->m_engraver.barsPerLine = 4; // the wraps fill a system to the score's count
    const int systems = s->GetLineCount();
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (8720, 0);
    EXPECT_EQ (s->GetNumBars(), 8);
    EXPECT_EQ (s->GetLineCount(), systems + 1);
    EXPECT_EQ (s->GetLine (s->GetLineCount() - 1)->m_numBars, 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Increase Systems");
    CheckUndoRedo (s, before);
}

TEST_F (BreaksTest, DecreasingAPageOfOneSystemLeavesNoStep)
{
    CScore* s = Open (2, 0);
    ASSERT_EQ (s->GetPage (0)->m_numLines, 1);
    const int undo = s->GetUndoCount();
    gDocManager.DoCommand (8721, 0);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (s->GetPage (0)->m_numLines, 1);
}

TEST_F (BreaksTest, SplitThenCombineGivesTheSystemBack)
{
    CScore* s = Open (8, 1);
    const auto systems = Systems (s);
    gDocManager.DoCommand (9233, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Split System");
    ASSERT_EQ (s->GetLineCount(), (int) systems.size() + 1);
    EXPECT_EQ (s->GetLine (0)->m_numBars, 2);
    EXPECT_EQ (s->GetLine (1)->m_split, 1);
    EXPECT_NE (s->GetBar (2)->m_flags & CBar::kSplitSystem, 0);
    s->SetCurrentBar (1, 0);
    gDocManager.DoCommand (9234, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Combine Systems");
    EXPECT_EQ (Systems (s), systems);
    EXPECT_EQ (s->GetBar (2)->m_flags & CBar::kSplitSystem, 0);
}
