/*
 * Builds small scores, runs the tie task on selected notes and checks which heads become tied,
 * where each tie starts and ends, and whether undo and redo restore the document. The fixture
 * makes three bars and publishes the score through gActiveScore; tests place notes, select bars,
 * then give a freshly begun task to the runner, directly or through TaskCheck::UndoRedo. Results
 * are read back from the bar that holds the tie. The last test works on laid-out scores of its
 * own, to compare what the undo step stores for a short and a long one.
 */
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "TaskTestFixture.h"
#include "commands/CDocManager.h"
#include "items/CHead.h"
#include "items/CTie.h"
#include "score/TrkBarPassFixture.h"
#include "tasks/CAddTieTask.h"
#include "score/CSelect.h"
#include "score/ScoreGlobals.h"
#include "support/QuarterNotes.h"
#include "tasks/CTaskRunner.h"

namespace
{
struct TieTest : TrkBarPassTest
{
    void SetUp() override
    {
        MakeBars (3);
        // numbers and derived values as a saved document has them, so that undo's re-linking
        // finds nothing to change
        score->Renumber (false);
        score->Recalc (ProgramLayoutContext (score.get()));
        gActiveScore = score.get();
    }
    void TearDown() override
    {
        // Cleared before the base teardown, so the global never outlives the score it points to.
        gActiveScore = nullptr;
        TrkBarPassTest::TearDown();
    }
    void Select (int bar)
    {
        // Type 0 does not narrow the walk to notes, hence the status check on each item.
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, 0);)
            if (it->GetStatus() == NOTE_OBJ)
                score->GetSelection()->AddItem (it, CSelect::kAllParts, Bar (bar), nullptr);
    }
    // Ties flagged as deleted are not filtered out, so a test that applies the task twice has to
    // check IsDeleted itself.
    std::vector<CTie*> Ties (int bar)
    {
        std::vector<CTie*> out;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, TIE_OBJ);)
            out.push_back (static_cast<CTie*> (it));
        return out;
    }
    CAddTieTask* Task (int cmd = CAddTieTask::kTie)
    {
        auto* t = new CAddTieTask();
        t->BeginCruise (score.get(), "Add Tie", cmd, 0);
        return t;
    }
    // A chord at clock of the given pitches (sPos follows the pitch list order).
    void Chord (int bar, int clock, std::vector<std::pair<int, int>> heads)
    {
        // Clocks scale to slots at 1920 to 1024, so clock 480 gives slot 256. The first head
        // creates the note, so the list must not be empty.
        CRawNote* n = AddLayoutNote (Bar (bar), 0, clock, clock * 1024 / 1920, heads[0].first, heads[0].second);
        for (size_t i = 1; i < heads.size(); ++i)
        {
            CHead h {};
            h.sPos = (int8_t) heads[i].first;
            h.pitch = (uint8_t) heads[i].second;
            // The returned pointer replaces n, so the next head is added to the note as it stands
            // after this call.
            n = Bar (bar)->AddNoteParts (n, &h, 1);
        }
    }
};
} // namespace

TEST_F (TieTest, TwoQuartersGetOneTie)
{
    Note (0, 0, -6, 60);
    Note (0, 480, -6, 60);
    Select (0);
    TaskCheck::UndoRedo (*score, Task());
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Add Tie");
    auto ties = Ties (0);
    ASSERT_EQ (ties.size(), 1u);
    EXPECT_EQ (ties[0]->GetStatus(), 30);
    EXPECT_EQ (ties[0]->GetPitch(), 60);
    // The end bar counts from the bar holding the tie: 0 is the same bar, 1 the next.
    EXPECT_EQ (ties[0]->GetEndBar(), 0);
    auto notes = Notes (0);
    EXPECT_TRUE (notes[0]->GetHead (0)->Has (CHead::kTieOut));
    EXPECT_TRUE (notes[1]->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_FALSE (notes[1]->GetHead (0)->Has (CHead::kShowAcc));
    EXPECT_EQ (ties[0]->GetStyle(), 0);
}

TEST_F (TieTest, ReapplyingKeepsOneTiePerHead)
{
    Note (0, 0, -6, 60);
    Note (0, 480, -6, 60);
    Select (0);
    CTaskRunner::DoTask (*score, Task());
    // Selected again so that the second run gets the same input, whatever the first left selected.
    Select (0);
    CTaskRunner::DoTask (*score, Task());
    // Only live ties count, since one replaced by the second run may still be in the bar, flagged
    // as deleted.
    int live = 0;
    for (CTie* t : Ties (0))
        live += t->IsDeleted() ? 0 : 1;
    EXPECT_EQ (live, 1);
}

TEST_F (TieTest, ChordTiesOnlyTheHeadsThatContinue)
{
    // Pitch 64, head index 1, is missing from the second chord, so only 60 and 67 can tie.
    Chord (0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    Chord (0, 480, { { -6, 60 }, { -2, 67 } });
    Select (0);
    TaskCheck::UndoRedo (*score, Task());
    std::vector<int> pitches;
    for (CTie* t : Ties (0))
        pitches.push_back (t->GetPitch());
    // Sorted because the order in which the ties are stored does not matter here.
    std::sort (pitches.begin(), pitches.end());
    EXPECT_EQ (pitches, std::vector<int> ({ 60, 67 }));
    EXPECT_FALSE (Notes (0)[0]->GetHead (1)->Has (CHead::kTieOut));
}

TEST_F (TieTest, RestBetweenBreaksThePair)
{
    Note (0, 0, -6, 60);
    // The rest stands at clock 480, slot 256, between equal pitches at 0 and 960: matching pitch
    // alone must not produce a tie.
    auto* rest = Bar (0)->CreateItem (REST_OBJ, 480);
    static_cast<CBarItem*> (rest)->IBarItem (0, 480, 256);
    Note (0, 960, -6, 60);
    Select (0);
    CTaskRunner::DoTask (*score, Task());
    EXPECT_TRUE (Ties (0).empty());
}

TEST_F (TieTest, LoneNoteAtBarStartWithoutPartnerTiesFromBeforeTheBar)
{
    Note (1, 0, -6, 60);
    Select (1);
    TaskCheck::UndoRedo (*score, Task());
    auto ties = Ties (1);
    ASSERT_EQ (ties.size(), 1u);
    // With no note before it, the tie is held in the note's own bar and starts a quarter of the
    // 1024 slots ahead of the bar line, ending at slot 0.
    EXPECT_EQ (ties[0]->GetSlot(), -256);
    EXPECT_EQ (ties[0]->GetEndSlot(), 0);
    EXPECT_EQ (ties[0]->GetEndBar(), 0);
    EXPECT_TRUE (Notes (1)[0]->GetHead (0)->Has (CHead::kTieIn));
}

TEST_F (TieTest, LoneNoteAtBarStartTiesFromThePreviousBar)
{
    Note (0, 1440, -6, 60);
    Note (1, 0, -6, 60);
    Select (1);
    TaskCheck::UndoRedo (*score, Task());
    // Only bar 1 was selected, yet the tie is held in bar 0, where its first note is.
    auto ties = Ties (0);
    ASSERT_EQ (ties.size(), 1u);
    EXPECT_EQ (ties[0]->GetEndBar(), 1);
    EXPECT_TRUE (Notes (0)[0]->GetHead (0)->Has (CHead::kTieOut));
}

TEST_F (TieTest, ForwardTieInTheLastBarEndsAtItsBarEnd)
{
    Note (2, 960, -6, 60);
    Select (2);
    TaskCheck::UndoRedo (*score, Task (CAddTieTask::kTieForward));
    auto ties = Ties (2);
    ASSERT_EQ (ties.size(), 1u);
    EXPECT_EQ (ties[0]->GetEndBar(), 0);
    // Bar 2 is the last of three, so no later note can take the tie; it stops at 1023, the highest
    // of the bar's 1024 slots.
    EXPECT_EQ (ties[0]->GetEndSlot(), 1023);
}

TEST_F (TieTest, CrossBarPairAndDottedStyle)
{
    Note (0, 1440, -6, 60);
    Note (1, 0, -6, 60);
    Note (1, 480, -6, 60);
    Select (0);
    Select (1);
    TaskCheck::UndoRedo (*score, Task (CAddTieTask::kDottedTie));
    // Each tie belongs to the bar of its starting note: 1440 into bar 1 is held by bar 0, and 0 to
    // 480 by bar 1.
    auto first = Ties (0), second = Ties (1);
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (first[0]->GetEndBar(), 1);
    for (CTie* t : { first[0], second[0] })
        EXPECT_EQ (t->GetStyle(), CAddTieTask::kDottedStyle);
}

TEST_F (TieTest, DispatchedCommandTiesTheSelection)
{
    Note (0, 0, -6, 60);
    Note (0, 480, -6, 60);
    Select (0);
    // The call names neither score nor task; the undo text and the single tie show that it reached
    // the active score and ran the same step.
    gDocManager.DoCommand (9584, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Add Tie");
    EXPECT_EQ (Ties (0).size(), 1u);
}

namespace
{
// A laid-out score of two tracks: every measure four quarter notes of one pitch.
std::unique_ptr<CScore> SamePitchScore (int bars)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 2, bars, true);
    FillWithQuarterNotes (*s);
    s->Renumber (false);
    // Must follow the filling and come before any search for a system break, which compares the
    // line numbers of laid-out bars.
    s->Recalc (ProgramLayoutContext (s.get()));
    return s;
}

// The last measure of the first system.
int LastBarOfFirstSystem (CScore& s)
{
    for (int b = 0; b + 1 < s.GetNumBars(); ++b)
        if (s.GetBar (b)->GetLine() != s.GetBar (b + 1)->GetLine())
            return b;
    // All bars share one line, so there is no break; the caller asserts against this value.
    return -1;
}
} // namespace

// A tie over a system break: the step holds the two track bars it changed, the same on a
// short score as on a long one, and its undo and redo give back both systems' measures.
TEST (TieStep, KeepsItsTrackBarsAndUndoesOverASystemBreak)
{
    std::vector<size_t> bytes;
    for (const int bars : { 12, 240 })
    {
        auto s = SamePitchScore (bars);
        gActiveScore = s.get();
        const int b = LastBarOfFirstSystem (*s);
        ASSERT_GE (b, 0);
        CTrkBar* left = s->GetTrkBar (1, b);
        CTrkBar* right = s->GetTrkBar (1, b + 1);
        CScoreItem* last = nullptr;
        // Runs to the end of the bar, leaving last on its final note, the one next to the system
        // break.
        for (CScoreItem* it = nullptr; left->GetNextNote (it, { 0, 0 });)
            last = it;
        CScoreItem* first = nullptr;
        ASSERT_TRUE (right->GetNextNote (first, { 0, 0 }));
        s->GetSelection()->AddItem (last, CSelect::kAllParts, left, nullptr);
        s->GetSelection()->AddItem (first, CSelect::kAllParts, right, nullptr);
        // Looks the track bar up on each call instead of using left, so the answer does not depend
        // on that pointer surviving undo and redo.
        const auto tied = [&s, b] {
            CScoreItem* it = nullptr;
            return s->GetTrkBar (1, b)->GetNextItem (it, TIE_OBJ);
        };
        const std::string before = TaskCheck::Saved (*s);
        auto* task = new CAddTieTask();
        task->BeginCruise (s.get(), "Add Tie", CAddTieTask::kTie, 0);
        CTaskRunner::DoTask (*s, task);
        ASSERT_EQ (s->GetUndoCount(), 1);
        // what the step holds until the next edit
        bytes.push_back (s->GetUndoEntry (0)->GetSavedBytes());
        EXPECT_TRUE (tied());
        const std::string edited = TaskCheck::Saved (*s);
        // The second round undoes a step that has itself been redone, which a single pass would
        // not cover.
        for (int round = 0; round < 2; ++round)
        {
            CTaskRunner::Undo (*s);
            EXPECT_FALSE (tied());
            EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before)) << bars << " measures, round " << round;
            CTaskRunner::Redo (*s);
            EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), edited)) << bars << " measures, round " << round;
        }
        gActiveScore = nullptr;
    }
    ASSERT_EQ (bytes.size(), 2u);
    // A step that stored the whole score would be far larger for 240 measures than for 12.
    EXPECT_EQ (bytes[0], bytes[1]);
}
