// "Staff Map" on selected track bars: the lines, the clef at the end and what the document keeps.
#include "ItemDialogFixture.h"
#include "dialogs/CLineMapBarDlg.h"
#include "drawing/CArtist.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "tasks/CTrkLineMapTask.h"
#include "commands/CurrentRecords.h"

namespace
{
class StaffMapTest : public ItemDialogTest
{
protected:
    // The page menu's entry: the task on the active score.
    int RunStaffMap (const std::function<void (CLineMapBarDlg&)>& fill, bool done = true)
    {
        int runs = 0;
        answer = [&] (const TModalRequest& r) {
            ++runs;
            EXPECT_EQ (r.title, "Staff Map");
            return Press<CLineMapBarDlg> (r, fill, done);
        };
        auto* task = new CTrkLineMapTask();
        task->BeginCruise (gActiveScore, "Staff Map", 0, 0);
        CTaskRunner::DoTask (*gActiveScore, task);
        // The handler refers to locals of this call, so it must not stay installed after the
        // return.
        answer = nullptr;
        return runs;
    }
};
} // namespace

TEST_F (StaffMapTest, UntickingTheOuterLinesLeavesTheMiddleOne)
{
    CLineMapStaffBox box;
    box.setSize (170, 170);
    ASSERT_EQ (box.m_lineMap, 1984);
    // The map 1984 is 1024 + 512 + 256 + 128 + 64, one bit for each of rows 5 to 9, with the
    // highest bit for row 5. Taking out rows 5, 6, 8 and 9 leaves 256, the bit of row 7. The point
    // for row 5 is at y = 10 + 50 + 1 = 61.
    for (int row : { 5, 6, 8, 9 })
        box.ToggleRow (box.RowAt ({ 60, 10 + 10 * row + 1 }));
    EXPECT_EQ (box.m_lineMap, 256);
    EXPECT_EQ (box.RowAt ({ 60, 15 }), -1) << "between two rows";
}

TEST_F (StaffMapTest, TheClefAtTheEndGoesToTheLastMeasureOfTheSelection)
{
    CScore* s = OpenBuilt (2, 6, 0);
    // Taken before anything is selected, which is why the selection is cleared again before the
    // comparison at the end.
    const juce::MemoryBlock before = SavedBytes (s);
    for (int b = 1; b <= 4; ++b)
        s->GetSelection()->SelectTrkBar (0, -32767, b);
    ASSERT_EQ (RunStaffMap ([] (CLineMapBarDlg& d) {
                   EXPECT_TRUE (d.m_enable.getToggleState()) << "Enable starts on";
                   Click (d.m_clefAtEnd, d);
                   d.m_box.ToggleRow (5);
               }),
               1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Staff Map");
    for (int b = 0; b < 6; ++b)
    {
        SCOPED_TRACE (b);
        const CTrkBar* tb = s->GetTrkBar (0, b);
        const bool in = b >= 1 && b <= 4;
        EXPECT_EQ (tb->m_bUseStaffMap, in ? 1 : 0);
        EXPECT_EQ (tb->m_bClefAtEnd, b == 4 ? 1 : 0);
        // Row 5 carries 1024, so the selected bars end at 960 and the others keep 1984.
        EXPECT_EQ (tb->m_lineMap, in ? 1984 - 1024 : 1984);
        EXPECT_EQ (s->GetTrkBar (1, b)->m_bUseStaffMap, 0) << "track 1 was not selected";
    }
    // the document keeps the map, not its offsets
    const juce::File f = File ("mapped.kstx");
    ASSERT_EQ (s->SaveDocument (f.getFullPathName()), 0);
    {
        CScore reread;
        ASSERT_EQ (reread.Open (f, gArtist, {}), 0);
        const CTrkBar* tb = reread.GetTrkBar (0, 4);
        EXPECT_EQ (tb->m_bUseStaffMap, 1);
        EXPECT_EQ (tb->m_bClefAtEnd, 1);
        EXPECT_EQ (tb->m_lineMap, 960);
        EXPECT_EQ (tb->m_staffMapStart, 0);
        EXPECT_EQ (tb->m_staffMapEnd, 0);
    }
    CTaskRunner::Undo (*s);
    s->GetSelection()->ClearSelection();
    gDocManager.DeselectAll();
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (StaffMapTest, WithoutASelectionTheCursorsTrackBarIsMappedAndSelected)
{
    CScore* s = OpenBuilt (2, 4, 2);
    // Nothing is selected, so the task has to take its target from this position: track 1, bar 2.
    gDocManager.SetCurrentPosition (true, 1, 2, 0);
    RunStaffMap ([] (CLineMapBarDlg& d) {
        d.m_start.SetValue (50);
        d.m_box.ToggleRow (7);
    });
    const CTrkBar* tb = s->GetTrkBar (1, 2);
    EXPECT_EQ (tb->m_bUseStaffMap, 1);
    EXPECT_EQ (tb->m_staffMapStart, 50);
    EXPECT_EQ (tb->m_lineMap, 1984 - 256);
    EXPECT_TRUE (tb->IsStaffSelected (-32767));
    EXPECT_EQ (s->GetTrkBar (0, 2)->m_bUseStaffMap, 0);
    // Cancel changes nothing
    const int undo = s->GetUndoCount();
    // The row is toggled before the dialog is cancelled, so this shows that an edit made in the
    // box stays there: the map remains 1984 - 256 = 1728 and no undo step is added.
    RunStaffMap ([] (CLineMapBarDlg& d) { d.m_box.ToggleRow (0); }, false);
    EXPECT_EQ (s->GetUndoCount(), undo);
    EXPECT_EQ (s->GetTrkBar (1, 2)->m_lineMap, 1984 - 256);
}
