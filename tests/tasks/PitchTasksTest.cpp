/*
 * Runs pitch-editing commands on small scores built by the fixture: replacing note heads with a
 * captured chord, changing accidentals, respelling a frame's bass and adding an interval. A test
 * places items in a bar, selects the ones to edit, runs a task and then checks the score. Items
 * are fetched from the score again after a task, and pointers taken before it are not reused. Two
 * globals, gFlags and gToolState, alter the accidental command, so they must be set before it runs
 * and cleared afterwards.
 */
#include "NoteTaskFixture.h"
#include "app/Flags.h"
#include "items/CGuitarFrame.h"
#include "tasks/CAddAccidentalTask.h"
#include "tasks/CEnharmonicTask.h"
#include "tasks/CNewPitchTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"
#include "views/PageViewGlobals.h"

namespace
{
struct PitchTaskTest : NoteTaskTest
{
    // Both globals outlive the fixture, so a value left set here would change how the accidental
    // command behaves in later tests of the same process.
    void TearDown() override
    {
        gFlags[kFlagCommand] = 0;
        gToolState.m_bCautionAcci = false;
        NoteTaskTest::TearDown();
    }
    CNewPitchTask* Redo (std::vector<int> pitches)
    {
        std::vector<TChordNote> chord;
        for (int p : pitches)
            chord.push_back ({ 144, (uint8_t) p, 90, 0, 0 });
        auto* t = Task<CNewPitchTask> ("Redo Pitch", CNewPitchTask::kRedoPitch, (int) chord.size());
        // The chord vector ends with this function, so the task must not depend on its pointer
        // after SetChord returns.
        t->SetChord (chord.data(), (int) chord.size());
        return t;
    }
    // Sorted, so comparisons do not depend on the order in which the heads are stored.
    std::vector<int> Pitches (CNote* n)
    {
        std::vector<int> out;
        for (int i = 0; i < n->GetNumParts(); ++i)
            out.push_back (n->GetHead (i)->pitch);
        std::sort (out.begin(), out.end());
        return out;
    }
};
} // namespace

TEST_F (PitchTaskTest, ChordReplacesTheHeadsOfASingleNote)
{
    CNote* n = NoteIn (0, 0, 0, -6, 60);
    // Distinctive values on the only head, so the checks below can tell that all three new heads
    // took them over.
    n->GetHead (0)->clocks = 400;
    n->GetHead (0)->onVelocity = 77;
    SelectAllNotes (0);
    TaskCheck::UndoRedo (*score, Redo ({ 64, 67, 72 }));
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Redo Pitch");
    n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 3);
    EXPECT_EQ (Pitches (n), std::vector<int> ({ 64, 67, 72 }));
    for (int i = 0; i < 3; ++i)
    {
        const CHead* h = n->GetHead (i);
        EXPECT_EQ (h->clocks, 400) << "the first head's duration";
        EXPECT_EQ (h->onVelocity, 77);
        // spelled in C major, treble clef: E4 -4, G4 -2, C5 +1
        const int want = h->pitch == 64 ? -4 : h->pitch == 67 ? -2 : 1;
        EXPECT_EQ (h->sPos, want) << (int) h->pitch;
    }
}

TEST_F (PitchTaskTest, FewerChordNotesDropHeads)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    SelectAllNotes (0);
    TaskCheck::UndoRedo (*score, Redo ({ 62 }));
    CNote* n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 1);
    EXPECT_EQ (n->GetHead (0)->pitch, 62);
    // One staff step is one unit: C4 is -6, so D4 is -5.
    EXPECT_EQ (n->GetHead (0)->sPos, -5);
}

// The chord the note already has, and a chord on a rest, change nothing and leave no undo
// step; a chord that differs in one head re-pitches.
TEST_F (PitchTaskTest, ChordThatChangesNothingLeavesNoUndoStep)
{
    CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -2, 67 } });
    n->RedoHeads();
    RestIn (0, 480, 3);
    SelectAllNotes (0);
    const std::string before = Saved (*score);
    // The same two pitches in reverse order, so the match must not depend on chord order.
    CTaskRunner::DoTask (*score, Redo ({ 67, 60 }));
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (Saved (*score), before);
    // Leaves the rest as the only target; with the chord still selected, the task would have a
    // note to re-pitch.
    ClearSelection();
    Select (Rests (0)[0], 0, 0);
    CTaskRunner::DoTask (*score, Redo ({ 62 }));
    EXPECT_EQ (score->GetUndoCount(), 0);
    ClearSelection();
    SelectAllNotes (0);
    // 60 stays and 67 becomes 69, so one differing head is enough to make an undo step.
    TaskCheck::UndoRedo (*score, Redo ({ 60, 69 }));
    EXPECT_EQ (Pitches (Notes (0)[0]), std::vector<int> ({ 60, 69 }));
}

TEST_F (PitchTaskTest, ChordLimitAndFactory)
{
    // Twenty equal pitches are not merged: the count and the parameter both stop at
    // kMaxChordNotes, which has to be at most 20 for this test to hold.
    std::vector<TChordNote> many (20, TChordNote { 144, 60, 90, 0, 0 });
    CNewPitchTask t;
    t.SetChord (many.data(), (int) many.size());
    EXPECT_EQ (t.GetChordCount(), CNewPitchTask::kMaxChordNotes);
    EXPECT_EQ (t.GetParam(), CNewPitchTask::kMaxChordNotes);
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CNewPitchTask"));
}

TEST_F (PitchTaskTest, WithoutAChordNothingChanges)
{
    NoteIn (0, 0, 0, -6, 60);
    SelectAllNotes (0);
    const std::string before = Saved (*score);
    // the parameter claims two notes that were never captured
    CTaskRunner::DoTask (*score, Task<CNewPitchTask> ("Redo Pitch", CNewPitchTask::kRedoPitch, 2));
    EXPECT_EQ (Notes (0)[0]->GetNumParts(), 1);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 60);
}

TEST_F (PitchTaskTest, CommandKeyCarriesTheAccidentalThroughTheBar)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -6, 60);
    NoteIn (0, 0, 960, -4, 64);
    // Only the first note is selected, so the change from 60 to 61 on the second comes from the
    // command flag.
    Select (Notes (0)[0], 0, 0);
    gFlags[kFlagCommand] = 1;
    Run (20503, "Change Accidental");
    auto notes = Notes (0);
    EXPECT_EQ (notes[0]->GetHead (0)->GetAccidental(), 1);
    EXPECT_EQ (notes[1]->GetHead (0)->GetAccidental(), 1) << "same staff position later in the bar";
    EXPECT_EQ (notes[1]->GetHead (0)->pitch, 61);
    EXPECT_EQ (notes[2]->GetHead (0)->GetAccidental(), 0) << "another position";
}

TEST_F (PitchTaskTest, CautionToolParenthesisesTheAccidental)
{
    NoteIn (0, 0, 0, -6, 60);
    SelectAllNotes (0);
    gToolState.m_bCautionAcci = true;
    Run (20503, "Change Accidental");
    const CHead* h = Notes (0)[0]->GetHead (0);
    EXPECT_TRUE (h->Has (CHead::kCourtesy));
    EXPECT_TRUE (h->Has (CHead::kLockAcc));
    EXPECT_EQ (h->pitch, 61);
}

TEST_F (PitchTaskTest, BassEnharmonicStepsTheFrameBass)
{
    struct Case
    {
        int bass;
        std::vector<int> steps; // bassEnharmonic after each command
    };
    // Bass 1 alternates between two spellings, while bass 0 cycles through three before returning
    // to 0.
    const Case cases[] = { { 1, { 1, 0, 1 } }, { 0, { 1, 2, 0 } } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.bass);
        Make (4, 1);
        auto* f = static_cast<CGuitarFrame*> (Bar (0)->CreateItem (GUITARFRAME_OBJ, 0, true));
        f->IBarItem (0, 0, 0);
        f->SetDefaults();
        f->root = 7;
        f->bass = (uint8_t) c.bass;
        Select (f, 0, 0);
        for (int want : c.steps)
        {
            Run (9605, "Flip Accidental");
            f = Items<CGuitarFrame> (0, GUITARFRAME_OBJ)[0];
            EXPECT_EQ (f->bassEnharmonic, want);
            EXPECT_EQ (f->enharmonic, 0) << "the root keeps its spelling";
            // Selects the frame just fetched, so the next pass acts on the current item.
            Select (f, 0, 0);
        }
    }
}

TEST_F (PitchTaskTest, AddedIntervalRefitsTheSlurOverTheNote)
{
    NoteIn (0, 0, 0, -2, 69);
    NoteIn (0, 0, 480, -2, 69);
    NoteIn (0, 0, 960, -2, 69);
    auto notes = Notes (0);
    CSlur* s = SlurIn (0, 0, notes[0], 0, notes[2]);
    s->SetAbove (true);
    // A fit above the notes gives a negative offset, so starting from 0 shows that the command
    // moved the curve.
    s->m_ctrlY0 = s->m_ctrlY1 = 0; // not fitted
    // The slur itself is not selected; it is reached through the middle note, which lies between
    // its two end notes.
    Select (Notes (0)[1], 0, 0);
    Run (9508, "Add Interval"); // a 5th above the middle note
    s = Items<CSlur> (0, SLUR_OBJ)[0];
    EXPECT_FALSE (s->HasRepairMark());
    EXPECT_LT (s->m_ctrlY0, 0) << "fitted above the notes";
    EXPECT_EQ (Notes (0)[1]->GetNumParts(), 2);
}
