// A document is modified or not by where its undo position stands against its last save.
#include <gtest/gtest.h>
#include "../score/DocumentFixture.h"
#include "tasks/CScoreTask.h"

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
    s->Undo();
    EXPECT_TRUE (s->IsModified());
    s->Redo();
    EXPECT_FALSE (s->IsModified());
    add();
    s->Undo();
    EXPECT_FALSE (s->IsModified());
    // a new edit after undoing past the save makes the saved state unreachable
    s->Undo();
    add();
    s->Undo();
    s->Redo();
    EXPECT_TRUE (s->IsModified());
}
