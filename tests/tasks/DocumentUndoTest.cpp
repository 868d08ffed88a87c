// A document is modified or not by where its undo position stands against its last save.
#include <gtest/gtest.h>
#include "../score/DocumentFixture.h"
#include "../score/ScoreFixture.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"

TEST_F (DocumentTest, ModifiedFollowsTheUndoPositionOfTheLastSave)
{
    auto s = MakeScore (1, 2);
    auto add = [&] {
        auto* t = new CScoreTask();
        t->Begin (s.get(), "Edit");
        s->AddTask (t);
    };
    add();
    EXPECT_TRUE (s->IsModified());
    ASSERT_EQ (s->Save (File ("M.kstx").getFullPathName()), 0);
    EXPECT_FALSE (s->IsModified());
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (s->IsModified());
    CTaskRunner::Redo (*s);
    EXPECT_FALSE (s->IsModified());
    add();
    CTaskRunner::Undo (*s);
    EXPECT_FALSE (s->IsModified());
    // a new edit after undoing past the save makes the saved state unreachable
    CTaskRunner::Undo (*s);
    add();
    CTaskRunner::Undo (*s);
    CTaskRunner::Redo (*s);
    EXPECT_TRUE (s->IsModified());
}
