// The drag a measure makes for the part of it that was hit.
#include <gtest/gtest.h>
#include "commands/ItemTables.h"
#include <memory>
#include <typeinfo>
#include "../score/ScoreHitTestFixture.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragBeatChartTask.h"
#include "tasks/CDragLoopTask.h"
#include "tasks/CDragTask.h"

// Asks NewItemDragTask for the drag of one measure under different hit kinds and checks the class
// of the task that comes back, or that none does.
TEST_F (ScoreHitTest, AMeasureMakesTheDragOfThePartHit)
{
    CBar* bar = BarOf (Line (0), 0);
    for (const int kind : { 0, 2, 3 })
    {
        std::unique_ptr<CDragTask> task (NewItemDragTask (*bar, THitInfo { .part = 0, .kind = kind }));
        ASSERT_NE (task, nullptr) << kind;
        // typeid compares the exact class, so a derived drag returned for kind 0, 2 or 3 fails
        // here, where a dynamic_cast to CDragTask would accept it.
        EXPECT_EQ (typeid (*task), typeid (CDragTask)) << kind;
    }
    EXPECT_NE (dynamic_cast<CDragBeatChartTask*> (std::unique_ptr<CDragTask> (NewItemDragTask (*bar, THitInfo { .part = 0, .kind = 1 })).get()), nullptr);
    EXPECT_NE (dynamic_cast<CDragEndingTask*> (std::unique_ptr<CDragTask> (NewItemDragTask (*bar, THitInfo { .part = 0, .kind = 4 })).get()), nullptr);
    EXPECT_NE (dynamic_cast<CDragLoopTask*> (std::unique_ptr<CDragTask> (NewItemDragTask (*bar, THitInfo { .part = 0, .kind = 7 })).get()), nullptr);
    // For these kinds the measure must answer null, not fall back to a plain drag.
    for (const int kind : { 5, 9, -1 })
        EXPECT_EQ (std::unique_ptr<CDragTask> (NewItemDragTask (*bar, THitInfo { .part = 0, .kind = kind })), nullptr) << kind;
}
