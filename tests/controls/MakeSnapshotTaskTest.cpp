// The undo step of a direct edit: saved before the change, undone to the bytes before it.
#include "../tasks/NoteTaskFixture.h"
#include "commands/CurrentRecords.h"
#include "controls/MakeSnapshotTask.h"
#include "tasks/CTaskRunner.h"

TEST_F (NoteTaskTest, SnapshotTaskUndoesADirectEdit)
{
    NoteIn (0, 1, 0, -6, 60);
    NoteIn (0, 2, 0, -6, 60);
    const std::string before = Saved (*score);
    const int count = score->GetUndoCount();
    CScoreTask* task = MakeSnapshotTask ("Insert Lyric", 0, 1);
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (score->GetUndoCount(), count + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Insert Lyric");
    EXPECT_TRUE (task->GetUpdateAll());
    // the caller's change, made after the step exists
    Notes (1)[0]->GetHead (0)->pitch = 65;
    Notes (2)[0]->GetHead (0)->pitch = 67; // outside the named bar: the whole score was saved
    const std::string after = Saved (*score);
    ASSERT_NE (after, before);
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "undo, round " << round;
        CTaskRunner::Redo (*score);
        EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after)) << "redo, round " << round;
    }
    // undo trimmed the step to what the edit changed: two heads' pitches
    EXPECT_LT (task->GetSavedBytes(), sizeof (CTrkBar) + Bar (1)->GetItems()->getSize());
}

TEST_F (NoteTaskTest, SnapshotTaskThatCannotSaveIsNotMade)
{
    const int count = score->GetUndoCount();
    CScoreTask::FailCopyAfter (0);
    CScoreTask* task = MakeSnapshotTask ("Insert Chord Symbol", 0, 1);
    CScoreTask::FailCopyAfter (-1);
    EXPECT_EQ (task, nullptr);
    EXPECT_EQ (score->GetUndoCount(), count);
    gActiveScore = nullptr;
    EXPECT_EQ (MakeSnapshotTask ("Insert Lyric", 0, 0), nullptr);
}
