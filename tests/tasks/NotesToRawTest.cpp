/*
 * Turns written notes into raw notes that stand where they are played, and notates played notes
 * again. The tests set a head's offsetTime and clocks to make its playing differ from its
 * notation, select a bar, and run command 9665 through the Notes handler or a CNotateTask
 * directly. One test makes a measure copy fail midway to check that the whole task is rolled back.
 */
#include "NoteTaskFixture.h"
#include "items/CRawNote.h"
#include "tasks/CNotateTask.h"
#include "tasks/CTaskFactory.h"

// "Notes to Raw" and "Transcribe" on the selection.
namespace
{
struct NotesToRawTest : NoteTaskTest
{
    // Items marked deleted can still be met while walking the bar, so they are left out here.
    std::vector<CRawNote*> Raw (int bar)
    {
        std::vector<CRawNote*> out;
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, RAWNOTE_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CRawNote*> (it));
        return out;
    }
};
} // namespace

TEST_F (NotesToRawTest, AChordBecomesOneRawNotePerHead)
{
    for (const char* name : { "CNoteToRawTask", "CNotateTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
    CNote* n = ChordIn (0, 0, 480, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    for (int i = 0; i < 3; ++i)
        n->GetHead (i)->clocks = (uint16_t) (300 + 10 * i);
    // The middle head plays 20 clocks early. Its raw note must start at 480 - 20 = 460 with an
    // offset of 0, since the clock now holds the shift.
    n->GetHead (1)->offsetTime = -20;
    SelectAllNotes (0);
    Run (9665, "Notes to Raw", -1, true);
    const auto raw = Raw (0);
    ASSERT_EQ (raw.size(), 3u);
    std::vector<int> pitches, clocks;
    for (CRawNote* r : raw)
    {
        EXPECT_EQ (r->GetStatus(), RAWNOTE_OBJ);
        EXPECT_EQ (r->GetNumParts(), 1);
        EXPECT_EQ (r->GetHead (0)->offsetTime, 0);
        pitches.push_back (r->GetHead (0)->pitch);
        clocks.push_back (r->GetClock());
    }
    std::sort (pitches.begin(), pitches.end());
    std::sort (clocks.begin(), clocks.end());
    EXPECT_EQ (pitches, std::vector<int> ({ 60, 64, 67 }));
    EXPECT_EQ (clocks, std::vector<int> ({ 460, 480, 480 })) << "each at the time it plays";
    EXPECT_TRUE (Notes (0).empty());
}

TEST_F (NotesToRawTest, ATieOverTheBarlineBecomesOneRawNote)
{
    CNote* a = NoteIn (0, 0, 1440, -6, 60);
    CNote* b = NoteIn (0, 1, 0, -6, 60);
    a->GetHead (0)->clocks = 470;
    b->GetHead (0)->clocks = 300;
    TieIn (0, 0, a, 1, b);
    // Only the first bar is selected; the note in bar 1 is reached through the tie.
    SelectAllNotes (0);
    Run (9665, "Notes to Raw", -1, true);
    const auto raw = Raw (0);
    ASSERT_EQ (raw.size(), 1u);
    EXPECT_EQ (raw[0]->GetClock(), 1440);
    // The first note's 470 clocks do not count. The raw note runs from 1440 over the barline at
    // 1920 to 300 in the next bar, which is 780 and not 770.
    EXPECT_EQ (raw[0]->GetHead (0)->clocks, 480 + 300) << "from the first start to the second end";
    EXPECT_TRUE (Notes (1).empty()) << "the tied note went with it";
    EXPECT_TRUE (Items (0, TIE_OBJ).empty() || Items (0, TIE_OBJ)[0]->IsDeleted());
}

TEST_F (NotesToRawTest, AFailedCopyUndoesTheWholeTaskWithAMessage)
{
    CNote* a = NoteIn (0, 0, 1440, -6, 60);
    CNote* b = NoteIn (0, 1, 0, -6, 60);
    TieIn (0, 0, a, 1, b);
    SelectAllNotes (0);
    const std::string before = Saved (*score);
    juce::String message;
    CScopedModalScript answer ([&message] (const TModalRequest& r) {
        message = r.message;
        return TModalAnswer { r.Button (1), {} };
    });
    // The first copy still succeeds, so the task is already under way when it fails and has
    // something to roll back.
    CScoreTask::FailCopyAfter (1); // the copy of the second measure fails
    gDocManager.DoNotesCommand (9665, -1);
    // The setting is static, so it is switched off again for the tasks that follow.
    CScoreTask::FailCopyAfter (-1);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "nothing lost";
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (message, "Memory Error!");
}

TEST_F (NotesToRawTest, TranscribeNotatesThePlayedNotesAgain)
{
    // a quarter written at 0 that plays late and short, and a rest after it
    CNote* n = NoteIn (0, 0, 0, -6, 60);
    n->GetHead (0)->offsetTime = 240;
    n->GetHead (0)->clocks = 216;
    SelectAllNotes (0);
    auto* task = Task<CNotateTask> ("Transcribe", 9664, -1);
    // Set before the task runs. The note plays at 0 + 240, which is already a multiple of 120, so
    // the grid leaves it there.
    task->SetResolution (120);
    TaskCheck::UndoRedo (*score, task);
    EXPECT_TRUE (Raw (0).empty()) << "no played note is left";
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->GetHead (0)->pitch, 60);
    EXPECT_EQ (notes[0]->GetClock(), 240) << "written where it plays, on the sixteenth grid";
}
