#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "TaskTestFixture.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CTie.h"
#include "score/TrkBarPassFixture.h"
#include "tasks/CAddAccidentalTask.h"
#include "tasks/CAddDotTask.h"
#include "tasks/CAddIntervalTask.h"
#include "tasks/CAddTieTask.h"
#include "tasks/CEnharmonicTask.h"
#include "score/CSelect.h"
#include "support/SelectedFlags.h"
#include "tasks/CTaskRunner.h"

namespace
{
struct HeadTaskTest : TrkBarPassTest
{
    void SetUp() override
    {
        MakeBars (3);
        score->Renumber (false);
        score->Recalc (ProgramLayoutContext (score.get()));
        gActiveScore = score.get();
    }
    void TearDown() override
    {
        gActiveScore = nullptr;
        TrkBarPassTest::TearDown();
    }
    void SelectNotes (int bar, int clock = -1)
    {
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, 0);)
            if (it->GetStatus() == NOTE_OBJ && (clock < 0 || it->GetClock() == clock))
                score->GetSelection()->AddItem (it, CSelect::kAllParts, Bar (bar), nullptr);
    }
    template <typename T>
    T* Task (const char* name, int cmd, int param)
    {
        auto* t = new T();
        t->BeginCruise (score.get(), name, cmd, param);
        return t;
    }
    std::vector<CTie*> Ties (int bar)
    {
        std::vector<CTie*> out;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, TIE_OBJ);)
            out.push_back (static_cast<CTie*> (it));
        return out;
    }
};
} // namespace

TEST_F (HeadTaskTest, ThirdAboveOnCInCMajorAddsAPlainE)
{
    Note (0, 0, -6, 60);
    SelectNotes (0);
    TaskCheck::UndoRedo (*score, Task<CAddIntervalTask> ("Add Interval", 9510, 0));
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Add Interval");
    CNote* n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 2);
    bool foundE = false;
    for (int i = 0; i < 2; ++i)
    {
        if (n->GetHead (i)->sPos == -4)
        {
            foundE = true;
            EXPECT_EQ (n->GetHead (i)->pitch, 64);
            EXPECT_EQ (n->GetHead (i)->GetAccidental(), 0);
        }
    }
    EXPECT_TRUE (foundE);
}

TEST_F (HeadTaskTest, IntervalsAboveAndBelow)
{
    struct Case
    {
        int cmd, steps;
    };
    const Case cases[] = { { 9504, 8 }, { 9511, 1 }, { 9520, -1 }, { 9527, -8 }, { 9510, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (CAddIntervalTask::IntervalOf (c.cmd), c.steps) << c.cmd;
    // in G major the F above D is sharp
    KeySig (0, 8);
    Note (0, 0, -5, 62);
    SelectNotes (0);
    CTaskRunner::DoTask (*score, Task<CAddIntervalTask> ("Add Interval", 9510, 0));
    CNote* n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 2);
    for (int i = 0; i < 2; ++i)
    {
        if (n->GetHead (i)->sPos == -3)
        {
            EXPECT_EQ (n->GetHead (i)->pitch, 66);
        }
    }
}

TEST_F (HeadTaskTest, SharpKeyTogglesForcedDisplay)
{
    Note (0, 0, -6, 60);
    SelectNotes (0);
    CTaskRunner::DoTask (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
    CHead* h = Notes (0)[0]->GetHead (0);
    EXPECT_EQ (h->GetAccidental(), 1);
    EXPECT_EQ (h->pitch, 61);
    EXPECT_FALSE (h->Has (CHead::kLockAcc));
    SelectNotes (0);
    CTaskRunner::DoTask (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
    EXPECT_TRUE (Notes (0)[0]->GetHead (0)->Has (CHead::kLockAcc));
    SelectNotes (0);
    TaskCheck::UndoRedo (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
    EXPECT_FALSE (Notes (0)[0]->GetHead (0)->Has (CHead::kLockAcc));
    SelectNotes (0);
    TaskCheck::UndoRedo (*score, Task<CAddAccidentalTask> ("Delete Accidental", CAddAccidentalTask::kDeleteAccidental, -1));
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->GetAccidental(), 0);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 60);
}

TEST_F (HeadTaskTest, SharpOnTheMiddleOfATieChainChangesTheWholeChain)
{
    Note (0, 960, -6, 60);
    Note (0, 1440, -6, 60);
    Note (1, 0, -6, 60);
    SelectNotes (0);
    SelectNotes (1);
    CTaskRunner::DoTask (*score, Task<CAddTieTask> ("Add Tie", CAddTieTask::kTie, 0));
    ASSERT_EQ (Ties (0).size(), 2u);
    score->GetSelection()->DeselectAll (gArtist);
    SelectNotes (0, 1440);
    TaskCheck::UndoRedo (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
    for (int b = 0; b < 2; ++b)
        for (CNote* n : Notes (b))
        {
            EXPECT_EQ (n->GetHead (0)->pitch, 61) << "bar " << b << " clock " << n->GetClock();
            EXPECT_EQ (n->GetHead (0)->GetAccidental(), 1);
        }
    for (CTie* t : Ties (0))
        EXPECT_EQ (t->GetPitch(), 61);
}

TEST_F (HeadTaskTest, DispatchedAccidentalKey)
{
    Note (0, 0, -6, 60);
    SelectNotes (0);
    gDocManager.DoCommand (20504, -1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Change Accidental");
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 59);
}

TEST_F (HeadTaskTest, DotsCycleAndTheRestsFollow)
{
    Note (0, 0, -6, 60, 0, 0, 2); // a half note
    Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 0, false, false, 32767);
    const auto restClocks = [&]
    {
        std::vector<int> clocks;
        for (CScoreItem* it = nullptr; Bar (0)->GetNextRestSV (it, { 0, 0 });)
            clocks.push_back (it->GetClock());
        return clocks;
    };
    ASSERT_EQ (restClocks(), std::vector<int> ({ 960 }));
    SelectNotes (0);
    TaskCheck::UndoRedo (*score, Task<CAddDotTask> ("Change Note Dot", 20498, 0));
    EXPECT_EQ (Notes (0)[0]->GetNumDots(), 1);
    EXPECT_EQ (restClocks(), std::vector<int> ({ 1440 }));
    for (int dots : { 2, 3, 0 })
    {
        SelectNotes (0);
        CTaskRunner::DoTask (*score, Task<CAddDotTask> ("Change Note Dot", 20498, 0));
        EXPECT_EQ (Notes (0)[0]->GetNumDots(), dots);
    }
    EXPECT_EQ (restClocks(), std::vector<int> ({ 960 }));
}

TEST_F (HeadTaskTest, SharpsToFlatsLeavesOtherHeadsAlone)
{
    Note (0, 0, -6, 61); // C sharp
    Note (0, 480, -5, 61); // D flat
    for (CNote* n : Notes (0))
        n->GetHead (0)->SetAccidental (n->GetClock() == 0 ? 1 : 2);
    SelectNotes (0);
    TaskCheck::UndoRedo (*score, Task<CEnharmonicTask> ("Flip Accidental", CEnharmonicTask::kSharpsToFlats, 0));
    auto notes = Notes (0);
    EXPECT_EQ (notes[0]->GetHead (0)->sPos, -5);
    EXPECT_EQ (notes[0]->GetHead (0)->GetAccidental(), 2);
    EXPECT_EQ (notes[0]->GetHead (0)->pitch, 61);
    EXPECT_EQ (notes[1]->GetHead (0)->sPos, -5);
    EXPECT_EQ (notes[1]->GetHead (0)->GetAccidental(), 2);
    EXPECT_TRUE (notes[1]->GetHead (0)->IsSelected());
}

// An edit that keeps its selection, far down a score: the notes its undo brings back come with
// the flags they were saved with, and Deselect All clears them there too.
TEST_F (HeadTaskTest, DeselectAllClearsTheSelectionUndoBringsBackFarDownTheScore)
{
    MakeBars (40);
    score->Renumber (false);
    score->Recalc (ProgramLayoutContext (score.get()));
    gActiveScore = score.get();
    Note (36, 0, -6, 60);
    score->GetSelection()->DeselectAll (gArtist);
    SelectNotes (36);
    CTaskRunner::DoTask (*score, Task<CAddDotTask> ("Change Note Dot", 20498, 0));
    ASSERT_EQ (score->GetUndoCount(), 1);
    ASSERT_EQ (Notes (36)[0]->GetNumDots(), 1);
    ASSERT_TRUE (Notes (36)[0]->IsSelected()); // the edit keeps its selection
    score->GetSelection()->DeselectAll (gArtist);
    ASSERT_EQ (SelectedFlagLeft (*score), "");
    CTaskRunner::Undo (*score);
    ASSERT_EQ (Notes (36)[0]->GetNumDots(), 0);
    EXPECT_TRUE (Notes (36)[0]->IsSelected());
    score->GetSelection()->DeselectAll (gArtist);
    EXPECT_EQ (SelectedFlagLeft (*score), "");
    CTaskRunner::Redo (*score);
    score->GetSelection()->DeselectAll (gArtist);
    EXPECT_EQ (SelectedFlagLeft (*score), "");
}
