// Pages inserted and deleted, "Justify", "Recalc Layout" and "Re-space Staves" through the
// document layer.
#include "StructureFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "dialogs/CAddPageDlg.h"
#include "dialogs/CRespaceDlg.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Keeps the re-space dialog's remembered settings from leaking between tests, and wraps two jobs
// the tests share: a score broken by hand into equal pages, and a page insertion answered through
// its dialog.
class PagesTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        // The settings are static, so they outlive both a dialog and a test; without the reset a
        // test that expects the defaults would depend on what ran before it.
        CRespaceDlg::ResetSettings();
    }
    void TearDown() override
    {
        // Reset while the base fixture is still in place, in the reverse order of SetUp.
        CRespaceDlg::ResetSettings();
        StructureTest::TearDown();
    }
    // Pages of `systemsPerPage` systems of three measures each.
    CScore* OpenPages (int pages, int systemsPerPage, int cursorBar)
    {
        // Three measures to a system: OpenPages (3, 4, ...) asks for 3 * 4 * 3 = 36 measures in 12
        // systems.
        const int bars = pages * systemsPerPage * 3;
        return OpenBuilt (2, bars, cursorBar, [=] (CScore& s) {
            // One measure count per system, and together they add up to `bars`: 12 entries of 3
            // make 36.
            s.ApplySystemBreaks (ProgramLayoutContext (&s), false, std::vector<int> ((size_t) (pages * systemsPerPage), 3));
            std::vector<int> perPage ((size_t) pages, systemsPerPage);
            // Runs over the pages that exist after the breaks, whose number need not be `pages` at
            // this point.
            for (int p = 0; p < s.GetPageCount(); ++p)
                s.GetPage (p)->m_numLines = (int16_t) systemsPerPage;
            // Has to follow the loop above, so that the pages are formatted with their line counts
            // already set.
            s.FormatPages (ProgramLayoutContext (&s), false, true, nullptr);
        });
    }
    // Presses the dialog's buttons for the caller and passes on what RunWith returns. `addToPage`
    // is an index into m_add and counts only for command 8706; `done` set to false leaves the
    // dialog without accepting it.
    int InsertPage (int cmd, bool after, int addToPage = 0, bool done = true)
    {
        return RunWith<CAddPageDlg> (cmd, 1, [=] (CAddPageDlg& d) {
            // Checked before a button is pressed, so that a changed default shows up in the tests
            // that insert a page.
            EXPECT_TRUE (d.m_before.getToggleState());
            d.buttonClicked (after ? &d.m_after : &d.m_before);
            if (cmd == 8706)
                d.buttonClicked (&d.m_add[addToPage]);
        }, done);
    }
};
} // namespace

// With 4 systems of 3 measures a page holds 12, so index 13 falls on the second page (12 to 23)
// and the inserted page takes the indices 24 to 35.
TEST_F (PagesTest, InsertPageAfterAddsAPageOfEmptyMeasuresLikeTheCursorsPage)
{
    CScore* s = OpenPages (3, 4, 13); // measure 14 is on page 2
    ASSERT_GE (s->GetPageCount(), 3);
    ASSERT_EQ (s->GetPageOfBar (13), 1);
    const int bars = s->GetNumBars();
    const juce::MemoryBlock before = SavedBytes (s);
    EXPECT_EQ (InsertPage (8704, true), 1);
    EXPECT_EQ (m_requests.back().title, "Insert Page");
    EXPECT_EQ (s->GetNumBars(), bars + 12);
    EXPECT_EQ (s->GetPage (2)->m_numLines, 4);
    // The cursor follows onto the first measure of the new page: 2 pages * 12 measures = 24.
    EXPECT_EQ (s->ValidateCurrent()->m_bar, 24);
    EXPECT_EQ (s->GetPageOfBar (24), 2);
    for (int b = 24; b < 36; ++b)
        for (int t = 0; t < 2; ++t)
        {
            int notes = 0;
            for (CScoreItem* it = nullptr; s->GetTrkBar (t, b)->GetNextItem (it, NOTE_OBJ);)
                ++notes;
            EXPECT_EQ (notes, 0);
        }
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Page");
    CheckUndoRedo (s, before);
}

TEST_F (PagesTest, ABlankPageWithInstrumentationNamesTheTracks)
{
    CScore* s = OpenPages (2, 2, 0);
    // The names have to be set before the command, because the texts of the inserted page are made
    // from them.
    s->GetTrack (0)->SetName ("Flute");
    s->GetTrack (1)->SetName ("Cello");
    const int pages = s->GetPageCount();
    // The third m_add button is the choice that fills the blank page with the instrumentation.
    EXPECT_EQ (InsertPage (8706, true, 2), 1);
    EXPECT_EQ (m_requests.back().title, "Insert Blank Page");
    ASSERT_EQ (s->GetPageCount(), pages + 1);
    // The cursor stands in measure 0 on page 0, so the page inserted after it has index 1.
    EXPECT_NE (s->GetPage (1)->m_isBlank, 0);
    juce::String texts;
    // Joins the texts of that one page into a single string, which a failed check below then
    // prints. The cast to CText holds only because IsPageText is asked first.
    for (int i = 0; i < s->GetNumPageItems(); ++i)
        if (CScoreItem* it = s->GetPageItem (i); it != nullptr && it->IsPageText() && it->GetPageNumber() == 1)
            texts << static_cast<CText*> (it)->GetText() << "|";
    EXPECT_TRUE (texts.contains ("INSTRUMENTATION")) << texts;
    EXPECT_TRUE (texts.contains ("Flute")) << texts;
    EXPECT_TRUE (texts.contains ("Cello")) << texts;
}

TEST_F (PagesTest, DeletePageTakesItsMeasuresAndTheOnlyPageStays)
{
    CScore* s = OpenPages (2, 2, 7);
    const int bars = s->GetNumBars(), pages = s->GetPageCount();
    const int page = s->GetPageOfBar (7);
    ASSERT_GT (pages, 1);
    // The page ends where the next one begins or, for the last page, at the end of the score. With
    // 6 measures to a page, index 7 is on the second and last page, which gives 12 - 6 = 6.
    const int onPage = (page + 1 < pages ? s->GetFirstBarOfPage (page + 1) : bars) - s->GetFirstBarOfPage (page);
    ASSERT_GT (onPage, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (8705, 1);
    EXPECT_EQ (s->GetNumBars(), bars - onPage);
    EXPECT_EQ (s->GetPageCount(), pages - 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Page");
    CheckUndoRedo (s, before);
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    // one page: nothing to delete, no step
    CloseAllUnsaved();
    // `s` takes the newly opened score here; the pointer from before CloseAllUnsaved must not be
    // used any more.
    s = OpenPages (1, 2, 0);
    const juce::MemoryBlock one = SavedBytes (s);
    // The undo count is compared as well as the bytes, since an empty step would leave the
    // document equal and still stand in the undo list.
    const int undo = s->GetUndoCount();
    gDocManager.DoCommand (8705, 1);
    EXPECT_EQ (SavedBytes (s), one);
    EXPECT_EQ (s->GetUndoCount(), undo);
}

TEST_F (PagesTest, CancelInsertsNoPage)
{
    CScore* s = OpenPages (2, 2, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    // The dialog's "after" button has already been pressed when the dialog is left, and that
    // choice must not reach the score.
    InsertPage (8704, true, 0, false);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (PagesTest, JustifySkipsLockedMeasures)
{
    // The cursor stands in measure 1, the one locked below, so the command finds no other measure
    // to work on.
    CScore* s = OpenPages (1, 2, 1);
    CBar* locked = s->GetBar (1);
    locked->m_flags |= CBar::kLocked;
    // A width set by hand, so that any new spacing of the locked measure would be seen.
    locked->m_userWidth = 2000;
    const int undo = s->GetUndoCount();
    gDocManager.DoCommand (9267, 0);
    EXPECT_EQ (s->GetUndoCount(), undo) << "nothing to justify";
    EXPECT_EQ (s->GetBar (1)->m_userWidth, 2000);
    // a failed snapshot changes nothing
    const juce::MemoryBlock before = SavedBytes (s);
    // The switch is static and reaches beyond this score: it has to go back to -1 right after the
    // command, or the tasks of later tests would fail too.
    CScoreTask::FailCopyAfter (0);
    gDocManager.DoCommand (9267, 0);
    CScoreTask::FailCopyAfter (-1);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), undo);
}

// Justify on measures it has just spaced changes nothing: it leaves no step to undo.
TEST_F (PagesTest, JustifyThatChangesNothingLeavesNoUndoStep)
{
    CScore* s = OpenPages (1, 2, 1);
    gDocManager.DoCommand (9267, 0);
    // Read after the first run, which may or may not have left a step of its own.
    const int undo = s->GetUndoCount();
    const juce::MemoryBlock before = SavedBytes (s);
    gDocManager.DoCommand (9267, 0);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), undo);
    // the cursor's measure, its pulses dragged wider, is spaced by its notes again: a step
    CBeatChart* chart = s->GetBar (1)->GetBeatChart();
    ASSERT_NE (chart, nullptr);
    // The width Justify has just given this pulse; after the drag by 400 the command has to arrive
    // at the same number again.
    const int16_t space = chart->Pulses()[0].space;
    chart->Pulses()[0].space = (int16_t) (space + 400);
    gDocManager.DoCommand (9267, 0);
    // The chart is fetched anew instead of through `chart`, as the command may have replaced the
    // measure's records.
    EXPECT_EQ (s->GetBar (1)->GetBeatChart()->Pulses()[0].space, space);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Justify");
}

TEST_F (PagesTest, RespaceOpensOnTheCurrentSystemAndKeepsTheChoices)
{
    CScore* s = OpenPages (1, 2, 0);
    // The first opening checks the defaults, then picks another scope and the fill switch and
    // accepts; the second one below is opened only to see that both choices were kept, and is
    // cancelled.
    EXPECT_EQ (RunWith<CRespaceDlg> (8736, 0, [] (CRespaceDlg& d) {
        EXPECT_TRUE (d.m_scope[1].getToggleState());
        EXPECT_TRUE (d.m_reflow.getToggleState());
        EXPECT_FALSE (d.m_fill.getToggleState());
        d.buttonClicked (&d.m_scope[3]);
        d.buttonClicked (&d.m_fill);
    }), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Respace Staves");
    RunWith<CRespaceDlg> (8736, 0, [] (CRespaceDlg& d) {
        EXPECT_TRUE (d.m_scope[3].getToggleState());
        EXPECT_TRUE (d.m_fill.getToggleState());
    }, false);
    gDocManager.DoCommand (8737, 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Recalc Layout");
}

// A new layout takes the texts of the closing blank page along with it, and its undo puts them
// back where they were.
TEST_F (PagesTest, RecalcLayoutCarriesTheBlankPagesTextsAndUndoBringsThemBack)
{
    // 12 measures in 4 systems, two systems to a page, make two pages of music; the blank page
    // added after them is the third.
    CScore* s = OpenBuilt (2, 12, 0, [] (CScore& sc) {
        sc.ApplySystemBreaks (ProgramLayoutContext (&sc), false, std::vector<int> (4, 3));
        for (int p = 0; p < sc.GetPageCount(); ++p)
            sc.GetPage (p)->m_numLines = 2;
        sc.FormatPages (ProgramLayoutContext (&sc), false, true, nullptr);
        sc.InsertBlankPage (sc.GetPageCount() - 1, true);
        // The page count is read again after the insertion, so this index names the blank page
        // itself.
        sc.AddBlankPageTexts (sc.GetPageCount() - 1, false);
    });
    const int pages = s->GetPageCount();
    ASSERT_GE (pages, 3);
    ASSERT_NE (s->GetPage (pages - 1)->m_isBlank, 0);
    ASSERT_EQ (s->GetNumPageItems(), 3);
    const juce::MemoryBlock handMade = SavedBytes (s);
    gDocManager.DoCommand (8737, 0);
    ASSERT_EQ (s->GetUndoCount(), 1);
    // The new layout has to need fewer pages: otherwise the blank page would keep its index, and
    // texts left behind would go unnoticed.
    ASSERT_LT (s->GetPageCount(), pages);
    const int blank = s->GetPageCount() - 1;
    ASSERT_NE (s->GetPage (blank)->m_isBlank, 0);
    for (int i = 0; i < s->GetNumPageItems(); ++i)
        EXPECT_EQ (s->GetPageItem (i)->GetPageNumber(), blank);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (SavedBytes (s), handMade);
}

TEST_F (PagesTest, RecalcLayoutIsAStepOnlyWhenTheSystemsChange)
{
    // systems of three measures each, broken by hand
    CScore* s = OpenPages (2, 2, 0);
    const int lines = s->GetLineCount();
    const juce::MemoryBlock handMade = SavedBytes (s);
    gDocManager.DoCommand (8737, 0);
    ASSERT_EQ (s->GetUndoCount(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Recalc Layout");
    // By hand there are 2 * 2 = 4 systems; another number shows that the measures were really
    // broken anew.
    EXPECT_NE (s->GetLineCount(), lines);
    // laid out by the rules already: a second run finds nothing to do
    const juce::MemoryBlock laidOut = SavedBytes (s);
    gDocManager.DoCommand (8737, 0);
    EXPECT_EQ (s->GetUndoCount(), 1);
    EXPECT_EQ (SavedBytes (s), laidOut);
    // One undo is enough to reach the layout made by hand, because the second run added no step.
    CTaskRunner::Undo (*s);
    EXPECT_EQ (SavedBytes (s), handMade);
}
