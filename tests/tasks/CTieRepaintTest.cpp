// A tie across a system break asks its task to repaint both systems.
#include <gtest/gtest.h>
#include <vector>
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "../items/AddTie.h"
#include "../items/SpannerFixture.h"
#include "items/CTie.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/TUpdateRec.h"
#include "tasks/CScoreTask.h"

TEST_F (SpannerFixture, TieAcrossASystemBreakRepaintsBothSystems)
{
    std::vector<std::vector<TSpanNote>> bars (4, { { 0, 2, -1 }, { 960, 2, -1 } });
    Build (bars, 2);
    CLine* first = score->GetBar (1)->GetLine();
    CLine* second = score->GetBar (2)->GetLine();
    ASSERT_NE (first, second);
    ASSERT_EQ (first->GetPage(), second->GetPage()) << "both systems on one page";
    CTie* t = AddTie (Bar (1), Notes (1)[1], 0, 1, Notes (2)[0], false);
    CScoreTask task;
    task.Begin (score.get(), "Repaint");
    score->SetCurrentTask (&task);
    gActiveScore = gMainScore = score.get(); // the document repaints the shown score
    t->AddUpdateRect (FixturePlace (*Bar (1), gArtist));
    gActiveScore = gMainScore = nullptr;
    score->SetCurrentTask (nullptr);
    std::vector<TUpdateRec> pages;
    for (const TUpdateRec& e : task.GetUpdateList())
        if (e.kind == 8)
            pages.push_back (e);
    ASSERT_EQ (pages.size(), 1u);
    const TUpdateRec& r = pages[0];
    // The arc at the end of the first system and its incoming part at the second's start.
    EXPECT_LE (r.y, first->GetStaff (0)->GetBottomLineY (first->GetPage(), 0));
    EXPECT_GE (r.y + r.h, second->GetStaff (0)->GetTopLineY (second->GetPage(), 0));
    EXPECT_LE (r.x, score->GetBar (2)->GetLeft());
    EXPECT_GE (r.x + r.w, score->GetBar (1)->GetRight() - 2 * (int) first->GetStaff (0)->GetSpaceSize (score.get(), 0));
}
