#include <gtest/gtest.h>
#include "support/FixturePlace.h"
#include "../items/MarkItemsFixture.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"
#include "score/CScore.h"
#include "support/TestDocumentHost.h"
#include <vector>

namespace
{
// A dynamic put over the second note of a laid-out measure.
class Placement : public MarkItemsFixture
{
protected:
    void SetUp() override
    {
        MarkItemsFixture::SetUp();
        BuildBars (2);
        MeasureWith (0, artist);
        CDynamic d;
        d.IBarItem (0, 480, Notes (0)[1]->m_slot);
        d.SetKind (5);
        dynamic = Insert (0, d);
        // the first offset at which the note reports the dynamic inside it
        for (int v = -1200; v <= 1200; v += 25)
        {
            dynamic->SetVOffset (v);
            if (Notes (0)[1]->IsInRect (FixturePlace (*Bar (0), &artist), dynamic->GetRect (FixturePlace (*Bar (0), &artist))))
            {
                overlapAt = v;
                break;
            }
        }
    }
    // The measure's context, with automatic placement on or off.
    TLayoutContext Layout (bool place = true)
    {
        TLayoutModes modes;
        modes.autoPlace = place;
        return LayoutContextOf (Bar (0)->m_pScore, &artist, modes);
    }

    CRecordingArtist artist { 800, 600 };
    CDynamic* dynamic = nullptr;
    int overlapAt = 99999;
};
} // namespace

TEST_F (Placement, DynamicOverANoteMovesClearInSteps)
{
    ASSERT_NE (overlapAt, 99999);
    Bar (0)->AutoPlaceItem (Layout(), dynamic);
    EXPECT_NE (dynamic->m_repelVOffset, 0);
    EXPECT_EQ (dynamic->m_repelVOffset % 25, 0);
    EXPECT_FALSE (Notes (0)[1]->IsInRect (FixturePlace (*Bar (0), &artist), dynamic->GetRect (FixturePlace (*Bar (0), &artist))));
}

TEST_F (Placement, NothingMovesWithCollisionsOff)
{
    ASSERT_NE (overlapAt, 99999);
    Bar (0)->AutoPlaceItem (Layout (false), dynamic);
    Bar (0)->AutoPlaceItems (Layout (false));
    EXPECT_EQ (dynamic->m_repelVOffset, 0);
}

TEST_F (Placement, PlaceItemsClearsOldRepelFirst)
{
    ASSERT_NE (overlapAt, 99999);
    dynamic->SetVOffset (-1200); // far from every note
    dynamic->Repel (0, 500);
    Bar (0)->AutoPlaceItems (Layout());
    EXPECT_EQ (dynamic->m_repelVOffset, 0);
}

// More obstacles than a fixed table of 512 holds: 520 copies of the first note come before the
// note under the dynamic, which still pushes it clear.
TEST_F (Placement, NoteBehindHundredsOfOtherObstaclesStillMovesTheDynamic)
{
    ASSERT_NE (overlapAt, 99999);
    const auto* first = reinterpret_cast<const uint8_t*> (Notes (0)[0]);
    const std::vector<uint8_t> bytes (first, first + Notes (0)[0]->GetLength());
    for (int i = 0; i < 520; ++i)
        ASSERT_NE (Bar (0)->InsertItem (reinterpret_cast<const CScoreItem*> (bytes.data()), false), nullptr);
    // the record moved with the buffer's growth
    CScoreItem* it = nullptr;
    ASSERT_TRUE (Bar (0)->GetNextItem (it, DYNAMIC_OBJ));
    dynamic = static_cast<CDynamic*> (it);
    ASSERT_EQ (Notes (0)[521]->GetClock(), 480);
    Bar (0)->AutoPlaceItem (Layout(), dynamic);
    EXPECT_NE (dynamic->m_repelVOffset, 0);
    EXPECT_FALSE (Notes (0)[521]->IsInRect (FixturePlace (*Bar (0), &artist), dynamic->GetRect (FixturePlace (*Bar (0), &artist))));
}

namespace
{
// Keeps the tasks the placement saves track bars into.
class SavedInTask : public CTestDocumentHost
{
public:
    bool SaveTrkBarInTask (CScoreTask* task, int, int) override
    {
        tasks.push_back (task);
        return true;
    }
    std::vector<CScoreTask*> tasks;
};
} // namespace

// The placement of one score's measure saves what it moves into that score's running task, not
// into the task of the score that happens to be active.
TEST_F (Placement, PlacementSavesIntoItsOwnScoresTask)
{
    CScore shown;
    auto* own = reinterpret_cast<CScoreTask*> (&artist); // a marker: the host only compares it
    Bar (0)->m_pScore->SetCurrentTask (own);
    SavedInTask host;
    Bar (0)->AutoPlaceItems (Layout());
    Bar (0)->m_pScore->SetCurrentTask (nullptr);
    ASSERT_FALSE (host.tasks.empty());
    for (CScoreTask* t : host.tasks)
        EXPECT_EQ (t, own);
}
