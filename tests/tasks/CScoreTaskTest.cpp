#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <vector>
#include "TaskTestFixture.h"
#include "app/TError.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CItemBuffer.h"
#include "support/QuarterNotes.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Appends a controller item with a value to one track bar, saving the track bars it names
// first; may throw after its changes.
struct EditTask : CCruise
{
    std::vector<std::pair<int, int>> bars; // (track, bar) changed in order
    int value = 1;
    bool throwAfter = false;
    static inline int live = 0; // tasks not yet deleted

    EditTask() { ++live; }
    ~EditTask() override { --live; }

    void Execute() override
    {
        for (auto [t, b] : bars)
        {
            SaveTrkBar (t, b);
            uint8_t mem[32] = {};
            auto* data = static_cast<CData*> (ConstructItem (CONTROLLER_OBJ, mem));
            data->SetLength (20);
            data->m_clock = 0;
            data->SetData (7, value & 127);
            m_pScore->GetTrkBar (t, b)->m_pItems->AddItem (data);
        }
        if (throwAfter)
            ThrowMemError();
    }
};

EditTask* Edit (CScore& s, std::vector<std::pair<int, int>> bars, int value = 1, bool throwAfter = false)
{
    auto* t = new EditTask();
    t->BeginCruise (&s, "Edit", 0, 0);
    t->bars = std::move (bars);
    t->value = value;
    t->throwAfter = throwAfter;
    return t;
}

// Bytes allocated and not yet freed as AddressSanitizer's allocator counts them (the sanitizer
// build, or a run with its runtime preloaded); -1 without it. The C library's counts would not
// do: they keep the freed blocks of its per-thread caches as in use. (Its leak checker would
// not either: the records' packed pointer fields hide what they own from it.)
int64_t SanitizerHeapInUse()
{
    using TAllocated = size_t (*)();
    auto allocated = reinterpret_cast<TAllocated> (dlsym (RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes"));
    return allocated != nullptr ? (int64_t) allocated() : -1;
}

// Runs an edit that throws after changing two track bars.
void RunThrowingEdit (CScore& s)
{
    CTaskRunner::DoTask (s, Edit (s, { { 0, 0 }, { 1, 1 } }, 1, true));
}
} // namespace

TEST_F (TaskTest, EditUndoesAndRedoesToTheSavedBytes)
{
    OpenFixture ("score/EveryRecord.xml");
    CheckUndoRedo (Edit (*m_score, { { 0, 0 }, { 2, 1 }, { 0, 0 } }));
    EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Edit");
}

TEST_F (TaskTest, SavingATrackBarTwiceKeepsTheFirstCopy)
{
    OpenFixture ("score/EveryRecord.xml");
    const std::string before = Saved (*m_score);
    auto* task = Edit (*m_score, { { 1, 0 }, { 1, 0 }, { 1, 0 } });
    CTaskRunner::DoTask (*m_score, task);
    CTaskRunner::Undo (*m_score);
    EXPECT_TRUE (SameDocument (Saved (*m_score), before));
}

TEST_F (TaskTest, ThousandEditsKeepNineHundredTwoStepsBackToEditNinetyNine)
{
    OpenFixture ("score/EveryRecord.xml");
    CScore& s = *m_score;
    std::string after99;
    for (int i = 1; i <= 1001; ++i)
    {
        CTaskRunner::DoTask (s, Edit (s, { { i % 3, i % 2 } }, i));
        if (i == 99)
            after99 = Saved (s);
    }
    ASSERT_EQ (s.GetUndoCount(), 902);
    // the oldest step left is edit 100
    EXPECT_EQ (s.GetUndoEntry (0)->GetName(), "Edit");
    for (int i = 0; i < 902; ++i)
        CTaskRunner::Undo (s);
    EXPECT_EQ (CTaskRunner::GetUndoText (s), "Undo");
    EXPECT_TRUE (SameDocument (Saved (s), after99));
}

TEST_F (TaskTest, TaskThatThrowsIsUndoneAndDroppedWithOneMessage)
{
    OpenFixture ("score/EveryRecord.xml");
    CScore& s = *m_score;
    CTaskRunner::DoTask (s, Edit (s, { { 0, 1 } }));
    s.m_bModified = false;
    const std::string before = Saved (s);
    CScopedModalScript answer ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    RunThrowingEdit (s);
    EXPECT_TRUE (SameDocument (Saved (s), before));
    EXPECT_EQ (s.GetUndoCount(), 1);
    EXPECT_FALSE (s.IsModified());
    ASSERT_EQ (CModalSeam::GetLog().size(), 1u);
    EXPECT_EQ (CModalSeam::GetLog()[0].message, "Memory Error!");
    EXPECT_EQ (s.GetCurrentTask(), nullptr);
    EXPECT_EQ (EditTask::live, 1) << "only the first edit, in the undo list, is left";
    // Nothing the thrown task allocated is left behind: run alike twice (the first run makes what
    // stays, such as the log's room), the second leaves the heap as it found it.
    if (SanitizerHeapInUse() >= 0)
    {
        auto run = [&s] {
            CScopedModalScript again ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
            RunThrowingEdit (s);
        };
        run();
        const int64_t heap = SanitizerHeapInUse();
        run();
        EXPECT_EQ (SanitizerHeapInUse(), heap);
    }
}

// A save that cannot be made stops the task before its change: nothing is left edited and
// nothing that cannot be undone reaches the list.
TEST_F (TaskTest, FailedSaveLeavesTheDocumentUnchanged)
{
    OpenFixture ("score/EveryRecord.xml");
    CScore& s = *m_score;
    const std::string before = Saved (s);
    CScopedModalScript answer ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    CScoreTask::FailCopyAfter (1); // the second track-bar copy fails
    CTaskRunner::DoTask (s, Edit (s, { { 0, 0 }, { 1, 0 }, { 2, 0 } }));
    CScoreTask::FailCopyAfter (-1);
    EXPECT_TRUE (SameDocument (Saved (s), before));
    EXPECT_EQ (s.GetUndoCount(), 0);
    EXPECT_FALSE (s.IsModified());
    EXPECT_EQ (CModalSeam::GetLog().size(), 1u);
}

TEST_F (TaskTest, SaveLimits)
{
    OpenFixture ("score/EveryRecord.xml");
    CScore& s = *m_score;
    CScoreTask t;
    t.Begin (&s, "Limits");
    EXPECT_TRUE (t.SaveTrkBar (5, 0)); // past the tracks, below 128: nothing to save
    EXPECT_TRUE (t.SavedOK());
    EXPECT_FALSE (t.SaveTrkBar (0, s.GetNumBars()));
    EXPECT_FALSE (t.SavedOK());
    CScoreTask u;
    u.Begin (&s, "Limits");
    EXPECT_FALSE (u.SaveTrkBar (128, 0));
    EXPECT_FALSE (u.SavedOK());
    u.UndoRedo(); // does nothing on a task whose saves failed
    EXPECT_FALSE (u.IsUndone());
}

TEST_F (TaskTest, StructureSavesUndoTheLayout)
{
    OpenFixture ("score/EveryRecord.xml");
    CScore& s = *m_score;
    struct LayoutTask : CCruise
    {
        void Execute() override
        {
            SaveAll();
            const TLayoutContext lc = ProgramLayoutContext (m_pScore);
            m_pScore->SetPrintPct (70, &lc);
            m_pScore->Bars()[0].m_flags ^= 0x0100;
            m_pScore->RecalcDuringTask (ProgramLayoutContext (m_pScore));
        }
    };
    auto* t = new LayoutTask();
    t->BeginCruise (&s, "Layout", 0, 0);
    CheckUndoRedo (t);
}

// A task that saves whole parts of a large score but changes one track bar: its step keeps
// that track bar, not the copies of what stayed as it was, and undoes to the same bytes.
TEST_F (TaskTest, AStepKeepsOnlyTheRecordItsTaskChanged)
{
    struct WideSaveTask : CCruise
    {
        std::function<void (CScoreTask&)> save;
        void Execute() override
        {
            save (*this);
            uint8_t mem[32] = {};
            auto* data = static_cast<CData*> (ConstructItem (CONTROLLER_OBJ, mem));
            data->SetLength (20);
            data->m_clock = 0;
            data->SetData (7, 99);
            SaveTrkBar (7, 100);
            m_pScore->GetTrkBar (7, 100)->m_pItems->AddItem (data);
        }
    };
    struct TCase
    {
        const char* what;
        std::function<void (CScoreTask&)> save;
    };
    const TCase cases[] = {
        { "the track array", [] (CScoreTask& t) { t.SaveTracks(); } },
        { "everything", [] (CScoreTask& t) { t.SaveAll(); } },
        { "a range with its systems and pages", [] (CScoreTask& t) { t.SaveRange (0, 0, 15, 199); } },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.what);
        m_score = std::make_unique<CScore>();
        CScore& s = *m_score;
        ASSERT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), 16, 200, true));
        gActiveScore = &s;
        FillWithQuarterNotes (s);
        size_t trackBarBytes = 0;
        for (int t = 0; t < 16; ++t)
            for (int b = 0; b < 200; ++b)
                trackBarBytes += sizeof (CTrkBar) + s.GetTrkBar (t, b)->m_pItems->getSize();
        s.Recalc (ProgramLayoutContext (&s));
        auto* task = new WideSaveTask();
        task->save = c.save;
        task->BeginCruise (&s, "Wide", 0, 0);
        const size_t changed = sizeof (CTrkBar) + s.GetTrkBar (7, 100)->m_pItems->getSize() + 20;
        const std::string before = Saved (s);
        CTaskRunner::DoTask (s, task);
        ASSERT_EQ (s.GetUndoCount(), 1);
        const std::string after = Saved (s);
        // the step is trimmed once the next one comes, or at undo
        for (int round = 0; round < 2; ++round)
        {
            CTaskRunner::Undo (s);
            EXPECT_TRUE (SameDocument (Saved (s), before)) << "undo, round " << round;
            CTaskRunner::Redo (s);
            EXPECT_TRUE (SameDocument (Saved (s), after)) << "redo, round " << round;
        }
        EXPECT_LT (s.GetUndoEntry (0)->GetSavedBytes(), 2 * changed) << "of " << trackBarBytes << " bytes of track bars";
    }
}

TEST_F (TaskTest, UpdateListKeepsOneEntryPerKindAndPlace)
{
    OpenFixture ("score/EveryRecord.xml");
    CScoreTask t;
    t.Begin (m_score.get(), "Repaint");
    for (int i = 0; i < 10; ++i)
        t.SaveTrkBar (0, i % 2);
    t.AddTrkBarNumRect (0, 1);
    t.AddPageRect ({ 1, 2, 3, 4 }, 0);
    t.AddPageRect ({ 5, 6, 7, 8 }, 0);
    t.AddPageRect ({ 0, 0, 0, 0 }, 0); // nothing to cover
    ASSERT_EQ (t.GetUpdateList().size(), 3u);
    // the page's one rectangle covers both: from (1, 2) to (12, 14)
    const TUpdateRec& page = t.GetUpdateList()[2];
    EXPECT_EQ (page.kind, 8);
    EXPECT_EQ (std::vector<int> ({ page.x, page.y, page.w, page.h }), std::vector<int> ({ 1, 2, 11, 12 }));
    t.AddPageRect ({ 5, 6, 7, 8 }, 1);
    EXPECT_EQ (t.GetUpdateList().size(), 4u) << "another page has its own";
}
