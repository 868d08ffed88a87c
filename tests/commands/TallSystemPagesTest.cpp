// A score made in the program with more staves than a page holds at its size: every staff
// still prints on the page, whichever pass made the system too tall.
#include "DocManagerFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/TTrackRequest.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CTrack.h"
#include "support/PrintToPdf.h"
#include "tasks/CTaskRunner.h"

namespace
{
class TallSystemPagesTest : public DocManagerTest
{
protected:
    // Each page's one system ends above the page's foot, its staves squeezed no tighter than
    // to a third of their distances.
    static void ExpectEveryStaffOnItsPage (CScore& s)
    {
        ASSERT_GT (s.GetPageCount(), 0);
        for (int p = 0; p < s.GetPageCount(); ++p)
        {
            SCOPED_TRACE (p);
            const CPage* page = s.GetPage (p);
            ASSERT_EQ (page->m_numLines, 1);
            const CLine* line = page->GetFirstLine();
            EXPECT_LE (line->GetBottomExtent(), page->GetContentBottom());
            EXPECT_TRUE (line->m_vScale == 0.0f || line->m_vScale >= 1.0f / 3.0f) << line->m_vScale;
        }
    }

    static int InsertParts (int count)
    {
        TTrackRequest r;
        r.device = 0;
        r.insertAfter = 1;
        r.number = 29999 + count;
        return gDocManager.InsertTracks (r);
    }
};
} // namespace

// Added instruments make a system of 40 staves: the score's size drops until the squeeze
// brings each system above its page's foot, and undo gives the size back.
TEST_F (TallSystemPagesTest, AddInstrumentLowersTheScoreSizeUntilTheStavesFit)
{
    CScore* s = OpenNamedTracks ("Tall.kstx", 1, 8);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->m_printPct, 85);
    ASSERT_EQ (InsertParts (39), 39);
    ASSERT_EQ (s->GetNumTracks(), 40);
    ExpectEveryStaffOnItsPage (*s);
    const int lowered = s->m_printPct;
    EXPECT_LT (lowered, 85);
    EXPECT_GE (lowered, 25);

    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->GetNumTracks(), 1);
    EXPECT_EQ (s->m_printPct, 85);
    CTaskRunner::Redo (*s);
    EXPECT_EQ (s->m_printPct, lowered);
    ExpectEveryStaffOnItsPage (*s);

    const juce::File pdf = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("tall-system.pdf");
    EXPECT_TRUE (PrintScoreToPdf (*s, pdf));
    CloseAllUnsaved();
}

// A system the squeeze alone brings onto its page keeps the score's size.
TEST_F (TallSystemPagesTest, ASystemTheSqueezeFitsKeepsTheScoreSize)
{
    CScore* s = OpenNamedTracks ("Squeezed.kstx", 1, 8);
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (InsertParts (13), 13);
    ASSERT_EQ (s->GetPageCount(), 2);
    const CLine* line = s->GetLine (0);
    EXPECT_GT (line->m_vScale, 0.0f) << "fourteen staves are squeezed";
    EXPECT_LE (line->GetBottomExtent(), s->GetPage (0)->GetContentBottom());
    EXPECT_EQ (s->m_printPct, 85);
    CloseAllUnsaved();
}

// The other passes that make a system too tall: Recalc Layout over a stored layout whose
// staves run past the page, and a page turned to landscape.
TEST_F (TallSystemPagesTest, RecalcLayoutAndPageSetupFitTheStaves)
{
    {
        SCOPED_TRACE ("Recalc Layout");
        CScore* s = OpenNamedTracks ("Stored.kstx", 40, 8);
        ASSERT_NE (s, nullptr);
        s->SetPrintPct (85, nullptr);
        for (int p = 0; p < s->GetPageCount(); ++p)
            s->GetPage (p)->LayoutLines (ProgramLayoutContext (s));
        gDocManager.DoCommand (8737, 0);
        EXPECT_EQ (s->GetCurrentTask()->GetName(), "Recalc Layout");
        ExpectEveryStaffOnItsPage (*s);
        EXPECT_LT (s->m_printPct, 85);
        CloseAllUnsaved();
    }
    {
        SCOPED_TRACE ("landscape");
        CScore* s = OpenNamedTracks ("Wide.kstx", 1, 8);
        ASSERT_NE (s, nullptr);
        ASSERT_EQ (InsertParts (39), 39);
        const int portrait = s->m_printPct;
        const TLayoutContext lc = ProgramLayoutContext (s);
        s->SetLandscape (true, &lc);
        ExpectEveryStaffOnItsPage (*s);
        EXPECT_LT (s->m_printPct, portrait);
        CloseAllUnsaved();
    }
}
