/*
 * Drives the eraser on a fixture score and checks what it leaves behind: barline types, the number
 * of hit points and the instrument-name text. The barline and hit-point cases describe the clicked
 * place in the fixture's shared hit record and then send command 13315, so the record has to be
 * filled before each run. The instrument-name case goes around the command: it begins the task
 * itself, erases, and gives the task to the score, which makes it undoable.
 */
#include "NoteTaskFixture.h"
#include "score/CBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CEraseInstrumentNameTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"

// The eraser's measure, hit-point and instrument-name tasks, each one undo step.
namespace
{
struct EraserTest : NoteTaskTest
{
    void HitBar (int bar, int kind, int part = 0)
    {
        hit = {};
        hit.kind = kind;
        hit.part = part;
        hit.bar = score->GetBar (bar);
        score->SetCurrent (0, 0, bar, 0);
    }
};
} // namespace

TEST_F (EraserTest, BarlineErasesToNormalThenToNone)
{
    for (const char* name : { "CEraseBarTask", "CEraseBracketTask", "CEraseTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
    score->GetBar (1)->SetLeftType (2); // a start repeat
    HitBar (1, 0);
    Run (13315, "Delete Measure Item");
    EXPECT_EQ (score->GetBar (1)->GetLeftType(), 0);
    HitBar (1, 0);
    Run (13315, "Delete Measure Item");
    // The first erase was spent on the left side, where the start repeat went from 2 to 0, so only
    // the second one reaches the right barline.
    EXPECT_EQ (score->GetBar (1)->GetRightType(), 6) << "the normal barline becomes invisible";
    // the score's last measure: its end barline goes
    score->GetBar (3)->SetRightType (4);
    HitBar (3, 0);
    Run (13315, "Delete Measure Item");
    EXPECT_EQ (score->GetBar (3)->GetRightType(), 0);
    HitBar (3, 0);
    Run (13315, "Delete Measure Item");
    EXPECT_EQ (score->GetBar (3)->GetRightType(), 6);
}

TEST_F (EraserTest, HitPointUndoName)
{
    CHitPoint hp {};
    score->AddHitPoint (hp);
    score->AddHitPoint (hp);
    ASSERT_EQ (score->GetNumHitPoints(), 2);
    HitBar (0, 9, 1);
    DoCommandOnHit (13315, -1, hit);
    EXPECT_EQ (score->GetNumHitPoints(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Remove Hit Point");
    CTaskRunner::Undo (*score);
    EXPECT_EQ (score->GetNumHitPoints(), 2);
}

TEST_F (EraserTest, InstrumentNameComesBackWithUndo)
{
    TInstrumentNameItem item {};
    TInstrumentNameItem::SetText (item, "Flute, Oboe");
    score->SetInstrumentNameItem (item);
    auto task = std::make_unique<CEraseInstrumentNameTask>();
    ASSERT_TRUE (task->Begin (score.get(), "Erase"));
    task->Erase();
    // release() gives the raw pointer away, so task is null from here on and must not be used
    // again.
    score->AddTask (task.release());
    TInstrumentNameItem now {};
    score->GetInstrumentNameItem (&now);
    EXPECT_TRUE (TInstrumentNameItem::GetText (now).isEmpty());
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Erase");
    CTaskRunner::Undo (*score);
    score->GetInstrumentNameItem (&now);
    EXPECT_EQ (TInstrumentNameItem::GetText (now), "Flute, Oboe");
    CTaskRunner::Redo (*score);
    score->GetInstrumentNameItem (&now);
    EXPECT_TRUE (TInstrumentNameItem::GetText (now).isEmpty());
}
