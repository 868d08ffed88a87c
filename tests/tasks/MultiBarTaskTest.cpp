// "Create Multi-Measure Rest" through the document layer on saved scores: combining a
// selected run, stopping at the next rest, splitting a rest back, the fill of the last run,
// editing one rest's look in place, the saved counts, and counts read from a document that
// pass the score's end.
#include "StructureFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "playback/CMidi.h"
#include "tasks/CMultiBarDlg.h"
#include "tasks/CTaskRunner.h"
#include "tasks/TMultiBarParams.h"
#include "items/CMultiRest.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CSelect.h"
#include "tasks/CTaskFactory.h"

namespace
{
// Run keeps the number of dialogs that opened in m_dialogs. The tests need it to tell a command
// that opened nothing from a dialog that was cancelled, since both leave the score as it was.
class MultiBarTest : public StructureTest
{
protected:
    void Run (int cmd, const std::function<void (CMultiBarDlg&)>& fill, bool done = true)
    {
        m_dialogs = RunWith<CMultiBarDlg> (cmd, -1, fill, done);
    }
    static void Type (CNumeric& field, int value, CMultiBarDlg& d)
    {
        field.SetValue (value);
        d.labelTextChanged (&field);
    }
    // Calling buttonClicked directly does not flip the button, so the toggle state is changed
    // first, without a notification, and the handler then reads the new state.
    static void Click (CButton& b, CMultiBarDlg& d)
    {
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        d.buttonClicked (&b);
    }
    // The tracks are walked in order, so with one rest per track entry 0 belongs to track 0 and
    // entry 1 to track 1.
    static std::vector<CMultiRest*> Rests (CScore* s, int bar)
    {
        std::vector<CMultiRest*> out;
        for (int t = 0; t < s->GetNumTracks(); ++t)
            for (CScoreItem* it = nullptr; s->GetTrkBar (t, bar)->GetNextItem (it, MULTIREST_OBJ);)
                out.push_back (static_cast<CMultiRest*> (it));
        return out;
    }
    // The list holds bar indices from 0. A rest's first measure stays visible and carries the
    // count; the others it covers are hidden, so 8 measures from bar 4 hide bars 5 to 11.
    static std::vector<int> Hidden (CScore* s)
    {
        std::vector<int> out;
        for (int b = 0; b < s->GetNumBars(); ++b)
            if (s->GetBar (b)->IsHidden())
                out.push_back (b);
        return out;
    }
    // A rest of `count` measures from `first`, made before the score is saved.
    static void MakeRest (CScore& s, int first, int count)
    {
        CMultiRest proto;
        proto.m_hOffset = 200;
        proto.m_pctWidth = 90;
        s.MakeMultiRests (ProgramLayoutContext (&s), first, count, 2, 9999, &proto);
    }
    int m_dialogs = 0;
};
} // namespace

TEST_F (MultiBarTest, TheCommandsAreBuilt)
{
    // Command 9265 creates a rest and 13071 edits a selected one. An empty answer from
    // GetMissingWork means that nothing is lacking for the command.
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CMultiBarTask"));
    EXPECT_TRUE (CDocManager::GetMissingWork (9265).isEmpty());
    EXPECT_TRUE (CDocManager::GetMissingWork (13071).isEmpty());
}

TEST_F (MultiBarTest, SelectedEmptyMeasuresBecomeOneRest)
{
    CScore* s = OpenBuilt (2, 16, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    // Only track 0 is selected, over bars 4 to 11. The dialog must count 8 measures from that, and
    // the rest must still appear in both tracks.
    for (int b = 4; b <= 11; ++b)
        s->GetSelection()->SelectTrkBar (0, 0, b);
    Run (9265, [] (CMultiBarDlg& d) {
        EXPECT_EQ (d.m_count.GetValue(), 8);
        EXPECT_EQ (d.m_fill.GetValue(), 90) << "the score's stored fill";
        EXPECT_EQ (d.m_frame.getWidth() - 20, 520);
    });
    ASSERT_EQ (m_dialogs, 1);
    EXPECT_EQ (m_requests.back().title, "Create Multi-Measure Rest");
    EXPECT_EQ (s->GetBar (4)->m_multiBarAmount, 8);
    EXPECT_EQ (Hidden (s), (std::vector<int> { 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ (Rests (s, 4).size(), 2u) << "one per track";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Create Multi-Measure Rest");
    CheckUndoRedo (s, before);
}

// After a pickup the dialog names the cursor's measure as the page prints it: the fifth of
// the score is measure 4.
TEST_F (MultiBarTest, TheDialogsRangeIsInTheNumbersThePagePrints)
{
    CScore* s = OpenBuilt (1, 12, 4, [] (CScore& s) { s.GetBar (0)->m_flags |= CBar::kPickup; });
    ASSERT_NE (s->GetBar (0)->m_flags & CBar::kPickup, 0);
    juce::String range;
    // The text is copied out while the dialog is up, and the dialog is not confirmed, as only its
    // wording matters here.
    Run (9265, [&range] (CMultiBarDlg& d) { range = d.m_preview.GetRangeText(); }, false);
    ASSERT_EQ (m_dialogs, 1);
    EXPECT_TRUE (range.startsWith ("4 - ")) << range;
}

TEST_F (MultiBarTest, ARangeStopsBeforeTheNextRest)
{
    CScore* s = OpenBuilt (1, 20, 4, [] (CScore& s) { MakeRest (s, 8, 4); });
    ASSERT_EQ (s->GetBar (8)->m_multiBarAmount, 4);
    // Eight measures from bar 4 would reach bar 11, but a rest already begins at bar 8. The new
    // one is cut to bars 4 to 7, and bar 8 stays visible as the head of its own rest.
    Run (9265, [] (CMultiBarDlg& d) { Type (d.m_count, 8, d); });
    EXPECT_EQ (s->GetBar (4)->m_multiBarAmount, 4) << "measures 5-8";
    EXPECT_EQ (s->GetBar (8)->m_multiBarAmount, 4) << "the later rest stays";
    EXPECT_EQ (Hidden (s), (std::vector<int> { 5, 6, 7, 9, 10, 11 }));
}

TEST_F (MultiBarTest, ACountOfOneSplitsTheRestAndReflowsTheLastSystems)
{
    // the systems of the score without the rest
    std::vector<int> plain;
    {
        CScore* s = OpenBuilt (1, 20, 4);
        for (int l = 0; l < s->GetLineCount(); ++l)
            plain.push_back (s->GetLine (l)->m_numBars);
        CloseAllUnsaved();
    }
    CScore* s = OpenBuilt (1, 20, 4, [] (CScore& s) { MakeRest (s, 4, 8); });
    ASSERT_EQ (s->GetBar (4)->m_multiBarAmount, 8);
    // Command 13071 works on the selected rest, so the rest is selected before the dialog is
    // opened.
    Rests (s, 4)[0]->Select();
    Run (13071, [] (CMultiBarDlg& d) {
        EXPECT_EQ (d.m_count.GetValue(), 8) << "an edit starts at the rest's count";
        Type (d.m_count, 1, d);
    });
    ASSERT_EQ (m_dialogs, 1);
    // A measure without a rest has the amount 0, not 1, so splitting with a count of 1 has to
    // clear the field.
    EXPECT_EQ (s->GetBar (4)->m_multiBarAmount, 0);
    EXPECT_TRUE (Hidden (s).empty());
    EXPECT_TRUE (Rests (s, 4).empty());
    // the measures are laid out in systems as if there had been no rest
    std::vector<int> lines;
    for (int l = 0; l < s->GetLineCount(); ++l)
        lines.push_back (s->GetLine (l)->m_numBars);
    EXPECT_EQ (lines, plain);
}

TEST_F (MultiBarTest, TheLastRunFromTheFirstMeasureFillsTheWholeMeasure)
{
    // From bar 0 the run covers the whole score and the rest takes 100 percent whatever was typed;
    // from bar 2 it keeps the 60.
    for (const int first : { 0, 2 })
    {
        SCOPED_TRACE (first);
        CScore* s = OpenBuilt (1, 8, first);
        for (int b = first; b < 8; ++b)
            s->GetSelection()->SelectTrkBar (0, 0, b);
        Run (9265, [] (CMultiBarDlg& d) { Type (d.m_fill, 60, d); });
        ASSERT_EQ (s->GetBar (first)->m_multiBarAmount, 8 - first);
        const auto rests = Rests (s, first);
        ASSERT_EQ (rests.size(), 1u);
        EXPECT_EQ (rests[0]->m_pctWidth, first == 0 ? 100 : 60);
        // The score remembers the typed 60 in both cases, not the 100 that the rest itself was
        // given.
        EXPECT_EQ (s->m_multiRestPct, 60) << "the new default";
        CloseAllUnsaved();
    }
}

TEST_F (MultiBarTest, EditingOnlyTheStyleChangesThatRestInPlace)
{
    CScore* s = OpenBuilt (2, 12, 2, [] (CScore& s) { MakeRest (s, 2, 6); });
    const juce::MemoryBlock before = SavedBytes (s);
    ASSERT_EQ (Rests (s, 2).size(), 2u);
    // Only track 0's rest is selected, so the other track shows whether the edit stays with the
    // one rest.
    Rests (s, 2)[0]->Select();
    Run (13071, [] (CMultiBarDlg& d) {
        EXPECT_TRUE (d.m_normal.getToggleState());
        Click (d.m_jazz, d);
        EXPECT_FALSE (d.m_normal.getToggleState()) << "the style buttons are exclusive";
    });
    const auto rests = Rests (s, 2);
    ASSERT_EQ (rests.size(), 2u);
    EXPECT_TRUE (rests[0]->Has (CMultiRest::kJazz));
    EXPECT_FALSE (rests[1]->Has (CMultiRest::kJazz)) << "the other track's rest";
    EXPECT_EQ (s->GetBar (2)->m_multiBarAmount, 6);
    CheckUndoRedo (s, before);
}

TEST_F (MultiBarTest, SavedScoresKeepTheCountsAndCountsPastTheEndAreCut)
{
    CScore* s = OpenBuilt (1, 20, 0, [] (CScore& s) { MakeRest (s, 4, 8); });
    const int lineBars = s->GetBar (4)->m_numMBLineBars;
    // A count of 0 here would let the comparison after reloading pass without showing that
    // anything was saved.
    EXPECT_GT (lineBars, 0);
    const juce::File f = File ("kept.kstx");
    ASSERT_EQ (s->SaveDocument (f.getFullPathName()), 0);
    CloseAllUnsaved();
    ASSERT_TRUE (gDocManager.OpenScore (f, false));
    // The first score was closed, so the reopened one is reached through gActiveScore and not
    // through s.
    EXPECT_EQ (gActiveScore->GetBar (4)->m_multiBarAmount, 8);
    EXPECT_EQ (gActiveScore->GetBar (4)->m_numMBLineBars, lineBars);
    CloseAllUnsaved();

    // a count of 5,000 on measure 16 of 20 reads as the four measures left
    s = OpenBuilt (1, 20, 15, [] (CScore& s) {
        // A valid rest is made first and its stored counts are then overwritten, so that the score
        // is read back with numbers its 20 measures cannot hold.
        MakeRest (s, 15, 4);
        s.GetBar (15)->m_multiBarAmount = 5000;
        s.GetBar (15)->m_numMBLineBars = 30000;
    });
    // The count is cut to 20 - 15 = 5, bars 15 to 19, with the rest's own first measure included.
    EXPECT_EQ (s->GetBar (15)->m_multiBarAmount, 5);
    EXPECT_LE (s->GetBar (15)->m_numMBLineBars, 20);
    Rests (s, 15)[0]->Select();
    Run (13071, [] (CMultiBarDlg& d) {
        EXPECT_EQ (d.m_count.GetValue(), 5);
        Type (d.m_count, 1, d);
    });
    // Splitting the rest with the cut count must neither add measures nor leave hidden ones
    // behind.
    EXPECT_EQ (s->GetNumBars(), 20);
    EXPECT_TRUE (Hidden (s).empty());
}

TEST_F (MultiBarTest, NothingOpensWithoutARestOrDuringPlayback)
{
    CScore* s = OpenBuilt (1, 8, 2);
    const juce::MemoryBlock before = SavedBytes (s);
    Run (13071, {});
    EXPECT_EQ (m_dialogs, 0) << "the cursor's item is no multi-measure rest";
    // The play state is global, so it is set back right after the command; left at 1, it would go
    // on blocking later commands.
    gPlayState = 1;
    Run (9265, {});
    gPlayState = 0;
    EXPECT_EQ (m_dialogs, 0);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
    CloseAllUnsaved();

    // A score with no measures at all has no bar to start from, and the command must simply open
    // nothing.
    OpenBuilt (1, 0, 0);
    Run (9265, {});
    EXPECT_EQ (m_dialogs, 0);
}

TEST_F (MultiBarTest, CancelLeavesTheScore)
{
    CScore* s = OpenBuilt (1, 8, 2);
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9265, [] (CMultiBarDlg& d) { Type (d.m_count, 4, d); }, false);
    // One dialog did open and a count was typed, so the unchanged bytes and the empty undo list
    // come from the cancel.
    EXPECT_EQ (m_dialogs, 1);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), 0);
}
