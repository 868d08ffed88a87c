// The score's undo list: its limit, its texts (a fresh score's among its defaults), and tasks
// that are cancelled or fail.
#include <gtest/gtest.h>
#include "../score/ScoreFixture.h"
#include "score/CData.h"
#include "score/CItemBuffer.h"
#include "score/ConstructItem.h"
#include "tasks/CCruise.h"
#include "tasks/CTaskRunner.h"

namespace
{
// A task that counts its deletions, optionally changes a track bar and throws.
struct TestTask : CCruise
{
    // The count is shared by all instances and outlives each test, so a test that reads it sets it
    // to 0 first.
    static inline int deleted = 0;
    bool cancel = false, fail = false;
    ~TestTask() override { ++deleted; }
    bool DoDialog() override { return ! cancel; }
    // The track bar is saved before the item goes in, so there is a copy to put back when the
    // throw ends the task halfway. With fail unset the task changes nothing and returns normally.
    void Execute() override
    {
        if (! fail)
            return;
        SaveTrkBar (0, 0);
        uint8_t mem[32] = {};
        auto* data = ConstructItem (CONTROLLER_OBJ, mem);
        data->SetLength (20);
        m_pScore->GetTrkBar (0, 0)->m_pItems->AddItem (data);
        throw 42;
    }
};

TestTask* Named (CScore& score, const char* name)
{
    auto* t = new TestTask();
    t->Begin (&score, name);
    return t;
}
} // namespace

TEST (CScore, UndoListDropsTheOldestAtTheLimit)
{
    CScore s;
    TestTask::deleted = 0;
    for (int i = 0; i < 1001; ++i)
        s.AddTask (Named (s, "Task"));
    // Each added task is either deleted or still listed: 99 + 902 = 1001. The position equals the
    // count, so nothing is left to redo.
    EXPECT_EQ (TestTask::deleted, 99);
    EXPECT_EQ (s.GetUndoCount(), 902);
    EXPECT_EQ (s.GetUndoPos(), 902);
    EXPECT_TRUE (s.m_bModified);
}

TEST (CScore, UndoRedoTextsAndRedoTail)
{
    CScore s;
    TestTask::deleted = 0;
    s.AddTask (Named (s, "Cut Items"));
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo Cut Items");
    EXPECT_EQ (CTaskRunner::GetRedoText (s), "Redo");
    CTaskRunner::Undo (s);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo");
    EXPECT_EQ (CTaskRunner::GetRedoText (s), "Redo Cut Items");
    CTaskRunner::Redo (s);
    for (int i = 0; i < 3; ++i)
        s.AddTask (Named (s, "More"));
    // The list holds Cut Items and three More here, and three undos bring the position from 4 back
    // to 1. Adding New at that point deletes the three undone tasks, which leaves Cut Items and
    // New.
    CTaskRunner::Undo (s);
    CTaskRunner::Undo (s);
    CTaskRunner::Undo (s);
    s.AddTask (Named (s, "New"));
    EXPECT_EQ (TestTask::deleted, 3);
    EXPECT_EQ (s.GetUndoCount(), 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo New");
    CTaskRunner::Undo (s);
    s.DeleteLastTask(); // the undone entry goes, the position follows the count
    EXPECT_EQ (s.GetUndoCount(), 1);
    EXPECT_EQ (s.GetUndoPos(), 1);
}

TEST (CScore, CancelledAndThrowingTasksLeaveScoreAndListUnchanged)
{
    auto s = MakeScore (1, 1);
    s->AddTask (Named (*s, "First"));
    // Adding a task sets this flag, so it is cleared here; otherwise the checks below could not
    // tell whether the cancelled or the failing task had set it.
    s->m_bModified = false;
    auto* cancelled = Named (*s, "Cancelled");
    cancelled->cancel = true;
    CTaskRunner::DoTask (*s, cancelled);
    EXPECT_EQ (s->GetUndoCount(), 1);
    EXPECT_FALSE (s->m_bModified);

    CTrkBar* tb = s->GetTrkBar (0, 0);
    // Copied by value, so that the later comparison is with the old bytes and not with the live
    // buffer.
    const juce::MemoryBlock before (*tb->m_pItems);
    const int16_t number = tb->m_number;
    auto* failing = Named (*s, "Failing");
    failing->fail = true;
    CTaskRunner::DoTask (*s, failing);
    // Looked up again, so that the checks do not rest on a pointer taken before the rollback.
    tb = s->GetTrkBar (0, 0);
    EXPECT_EQ (juce::MemoryBlock (*tb->m_pItems), before);
    // Unary plus hands the macro a value instead of a reference to the member.
    EXPECT_EQ (+tb->m_number, number);
    EXPECT_EQ (+tb->m_pScore, s.get());
    EXPECT_EQ (s->GetUndoCount(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo First");
    EXPECT_FALSE (s->m_bModified);
}

TEST (CScore, FreshScoreDefaults)
{
    CScore s;
    EXPECT_TRUE (s.IsEmpty());
    EXPECT_EQ (+s.m_paperWidth, 10200);
    EXPECT_EQ (+s.m_paperHeight, 13200);
    for (int m : { s.m_marginTop, s.m_marginLeft, s.m_marginBottom, s.m_marginRight })
        EXPECT_EQ (m, 600);
    EXPECT_EQ (+s.m_printPct, 85);
    EXPECT_EQ (+s.m_zoomPct, 100);
    EXPECT_EQ (+s.m_scrollZoomPct, 100);
    EXPECT_EQ (+s.m_loopEndBar, 1);
    EXPECT_EQ (+s.m_audioGraphSlot, -1);
    EXPECT_EQ (+s.m_curPart, -1);
    const int colours[8] = { 0, 5, 60, 66, 85, 95, 6, 72 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (+s.m_voiceColors[i], colours[i]);
    EXPECT_TRUE (s.GetCursor().m_bAllVoices);
    EXPECT_EQ (+s.GetCursor().m_velocity, 100);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo");
    EXPECT_EQ (CTaskRunner::GetRedoText (s), "Redo");
}
