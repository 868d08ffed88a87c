// Moving through the notes by the document manager's navigation commands, and what it repaints.
#include <gtest/gtest.h>
#include <vector>
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "commands/CDocManager.h"
#include "score/CSelect.h"
#include "score/TUpdateRec.h"
#include "../score/ScoreNavigationFixture.h"

namespace
{
// the commands walk the shown score
struct ScoreNavigationTest : ScoreNavigationFixture
{
    // The base fixture must run first, because it provides the score that both globals are pointed
    // at.
    void SetUp() override
    {
        ScoreNavigationFixture::SetUp();
        gActiveScore = gMainScore = score.get();
    }
    // The spy is removed because a test's lambda holds references to its local variables, which
    // are gone by now. The globals are cleared before the base fixture takes the score down.
    void TearDown() override
    {
        gDocManager.SetRepaintSpy ({});
        gActiveScore = gMainScore = nullptr;
        ScoreNavigationFixture::TearDown();
    }
};
} // namespace

TEST_F (ScoreNavigationTest, NextAndPreviousNoteCrossOneBarLine)
{
    Note (1, 0, -6, 60);
    CRawNote* b = Note (1, 960, -5, 62);
    // The first note is looked up after the second has been inserted, instead of keeping the
    // pointer its own insertion returned.
    CRawNote* a = NoteAt (1, 0);
    score->SetCurrent (0, 0, 1, 0);
    score->SetCurrentSlot (a->GetSlot());
    std::vector<TRepaintRec> repainted;
    // Each batch is appended to one list, so back() is the last rectangle of the latest repaint.
    gDocManager.SetRepaintSpy ([&] (const std::vector<TRepaintRec>& r) { repainted.insert (repainted.end(), r.begin(), r.end()); });
    // The first argument gives the direction, true for forwards. The move has to change the
    // returned note, the cursor's slot and clock, and the selection together.
    EXPECT_EQ (score->SelectNeighbourNote (true, false, true, gArtist), b);
    EXPECT_EQ (score->GetCursor().m_slot, b->GetSlot());
    EXPECT_EQ ((int) score->GetCursor().m_clock, 960);
    EXPECT_TRUE (b->IsPartSelected (0));
    EXPECT_FALSE (a->IsPartSelected (0));
    // the measure is repainted, widened by ten staff spaces each side
    ASSERT_FALSE (repainted.empty());
    const TRepaintRec& r = repainted.back();
    CStaff* staff = SystemStaff (0);
    const CPage* page = score->Lines()[0].GetPage();
    const int s = (int) staff->GetSpaceSize (score.get(), 0);
    EXPECT_EQ (r.page, 0);
    // The origin moves left and up by ten spaces, so the height must grow by twenty to cover the
    // same margin below.
    EXPECT_EQ (r.x, score->GetBar (1)->GetLeft() - 10 * s);
    EXPECT_EQ (r.y, staff->GetTopLineY (page, -1) - 10 * s);
    EXPECT_EQ (r.h, staff->GetHeight (page, -1) + 20 * s);

    // backwards from the first note of measure 2 reaches b; forwards from b's measure end finds none
    CRawNote* c = Note (2, 0, -4, 64);
    // The cursor starts on the only note of measure 2, so the search has to step back over the bar
    // line to the last note of measure 1.
    score->SetCurrent (0, 0, 2, 0);
    score->SetCurrentSlot (c->GetSlot());
    EXPECT_EQ (score->SelectNeighbourNote (false, false, true, gArtist), b);
    EXPECT_EQ (score->GetCursor().m_bar, 1);

    score->SetCurrent (0, 0, 3, 0);
    // No note lies ahead of measure 3. The slot starts at 500 so that the reset to slot 0 and
    // clock 0 after a failed search can be seen; the selection is emptied as well.
    score->SetCurrentSlot (500);
    EXPECT_EQ (score->SelectNeighbourNote (true, false, true, gArtist), nullptr);
    EXPECT_EQ (score->GetCursor().m_slot, 0);
    EXPECT_EQ ((int) score->GetCursor().m_clock, 0);
    EXPECT_EQ (score->GetSelection()->m_numSelected, 0);
}

TEST_F (ScoreNavigationTest, NavigationCommandsWalkTheNotes)
{
    Note (1, 0, -6, 60);
    CRawNote* b = Note (1, 960, -5, 62);
    CRawNote* a = NoteAt (1, 0);
    // Measure 2 stays empty and this note starts at clock 480, so the measure command below must
    // look for the first note and not just go to the start of measure 3.
    CRawNote* c = Note (3, 480, -4, 64);
    score->SetCurrent (0, 0, 1, 0);
    score->SetCurrentSlot (a->GetSlot());
    gDocManager.DoNavigationCommand (14081, 0); // next note
    EXPECT_TRUE (b->IsPartSelected (0));
    gDocManager.DoNavigationCommand (14080, 0); // previous note
    EXPECT_TRUE (a->IsPartSelected (0));
    EXPECT_FALSE (b->IsPartSelected (0));
    score->SetCurrent (0, 0, 2, 0);
    gDocManager.DoNavigationCommand (14085, 0); // next measure: its first note
    EXPECT_TRUE (c->IsPartSelected (0));
    EXPECT_EQ (score->GetCursor().m_bar, 3);
    EXPECT_EQ (score->GetCursor().m_slot, c->GetSlot());
}
