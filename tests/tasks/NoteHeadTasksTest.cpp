/*
 * Exercises the tasks that edit note heads: added intervals, accidentals, ties, dots and
 * enharmonic respelling. A test builds notes in the fixture's bars, marks them through the score's
 * selection, then runs a task directly or sends a command number through gDocManager. A direct
 * task is given the score in BeginCruise; DoCommand takes no score, so the fixture publishes it in
 * gActiveScore. Results are read from the bars again with Notes after each edit, because an edit
 * or its undo may replace the note objects.
 */
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include "TaskTestFixture.h"
#include "../playback/RecordingHub.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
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
#include "items/CBeam.h"
#include "items/CRest.h"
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
        // Cleared first, so the global no longer points at the score while the base fixture tears
        // down.
        gActiveScore = nullptr;
        TrkBarPassTest::TearDown();
    }
    // Adds to the selection without clearing it, so two calls can cover two bars, and a narrower
    // choice needs DeselectAll first. A negative clock takes every note of the bar.
    void SelectNotes (int bar, int clock = -1)
    {
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextItem (it, 0);)
            if (it->GetStatus() == NOTE_OBJ && (clock < 0 || it->GetClock() == clock))
                score->GetSelection()->AddItem (it, CSelect::kAllParts, Bar (bar), nullptr);
    }
    // The raw pointer goes straight to the task runner or to TaskCheck::UndoRedo; the tests here
    // never delete it.
    template <typename T>
    T* Task (const char* name, int cmd, int param)
    {
        auto* t = new T();
        t->BeginCruise (score.get(), name, cmd, param);
        return t;
    }
    // Keeps a preference for the test and puts it back after.
    struct TPrefSet
    {
        uint8_t& field;
        uint8_t old;
        // The old value is read in the initializer, before the body overwrites the field.
        // Restoring it in the destructor also covers an ASSERT that leaves the test early.
        TPrefSet (uint8_t& f, uint8_t v) : field (f), old (f) { f = v; }
        ~TPrefSet() { field = old; }
    };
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
    // Command 9510 adds the head two staff steps up: -6 becomes -4, and C at 60 gets the natural E
    // at 64.
    TaskCheck::UndoRedo (*score, Task<CAddIntervalTask> ("Add Interval", 9510, 0));
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Add Interval");
    CNote* n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 2);
    bool foundE = false;
    // Both heads are searched by staff position, so the test does not depend on where the new head
    // lands in the note.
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

// The added head is copied from the last head of the note, which may be hidden or tied on:
// the new head shows and has no tie of its own.
TEST_F (HeadTaskTest, AddedIntervalIsVisibleAndUntied)
{
    CNote* n = Note (0, 0, -6, 60, CHead::kTieOut);
    CHead hidden {};
    hidden.sPos = -2;
    hidden.pitch = 67;
    hidden.flags = CHead::kHidden | CHead::kTieIn;
    n = static_cast<CNote*> (Bar (0)->AddNoteParts (n, &hidden, 1));
    n->RedoHeads();
    ASSERT_TRUE (n->GetHead (1)->IsHidden());
    // Part 0 alone is selected, where SelectNotes would take all parts. Only the C gets a third,
    // at -6 + 2 = -4, between it and the hidden G at -2, which makes three heads.
    score->GetSelection()->AddItem (n, 0, Bar (0), nullptr); // the C
    TaskCheck::UndoRedo (*score, Task<CAddIntervalTask> ("Add Interval", 9510, 0));
    n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 3);
    int found = 0;
    for (int i = 0; i < 3; ++i)
        if (const CHead* h = n->GetHead (i); h->sPos == -4)
        {
            ++found;
            EXPECT_FALSE (h->IsHidden());
            EXPECT_FALSE (h->Has (CHead::kTieIn) || h->Has (CHead::kTieOut));
        }
    EXPECT_EQ (found, 1);
}

TEST_F (HeadTaskTest, IntervalsAboveAndBelow)
{
    struct Case
    {
        int cmd, steps;
    };
    // These samples fit 9512 - cmd for the steps above (9504 gives 8, 9511 gives 1) and 9519 - cmd
    // for those below (9520 gives -1, 9527 gives -8).
    const Case cases[] = { { 9504, 8 }, { 9511, 1 }, { 9520, -1 }, { 9527, -8 }, { 9510, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (CAddIntervalTask::IntervalOf (c.cmd), c.steps) << c.cmd;
    // in G major the F above D is sharp
    KeySig (0, 8);
    // Two steps above -5 is -3, the F line of the scale. F natural would be 65, so 66 shows that
    // the key signature was applied.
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
    // The same command runs three times. The first raises the C from 60 to 61 without kLockAcc,
    // the second sets that flag, and the third clears it again.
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
    // Three notes make two links. Both are found in bar 0, where they start, including the one
    // that crosses the barline.
    ASSERT_EQ (Ties (0).size(), 2u);
    // The earlier calls selected all three notes. After this only the middle one is selected, so
    // changes to the outer two must come through the ties.
    score->GetSelection()->DeselectAll (gArtist);
    SelectNotes (0, 1440);
    TaskCheck::UndoRedo (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
    for (int b = 0; b < 2; ++b)
        for (CNote* n : Notes (b))
        {
            EXPECT_EQ (n->GetHead (0)->pitch, 61) << "bar " << b << " clock " << n->GetClock();
            EXPECT_EQ (n->GetHead (0)->GetAccidental(), 1);
        }
    // A tie carries a pitch of its own, which has to follow the heads it joins.
    for (CTie* t : Ties (0))
        EXPECT_EQ (t->GetPitch(), 61);
}

// With automatic spacing the measure makes room for the new accidental in every track of its
// system, and one undo puts every track back.
TEST_F (HeadTaskTest, AccidentalWithAutomaticSpacingRespacesTheSystem)
{
    TPrefSet space (gPrefs.m_bAutoSpace, 1);
    MakeBars (3, 2);
    score->Renumber (false);
    // The bars were made anew with two tracks, so the global is set again from the current score
    // pointer.
    gActiveScore = score.get();
    // Each track gets 1920 / 120 = 16 sixteenths. Slots scale 1920 clocks to 1024, so clock 240
    // starts at slot 128, and the staff positions cycle from -6 to -3.
    for (int track : { 0, 1 })
        for (int clock = 0; clock < 1920; clock += 120)
            AddLayoutNote (Bar (0, track), 0, clock, clock * 1024 / 1920, -6 + clock / 120 % 4, 60, 0, 5);
    score->Recalc (ProgramLayoutContext (score.get()));
    ASSERT_TRUE (score->RespaceBar (ProgramLayoutContext (score.get()), 0));
    const auto slotAt = [&] (int track, int clock)
    {
        for (CNote* n : Notes (0, track))
            if (n->GetClock() == clock)
                return (int) n->GetSlot();
        return -1;
    };
    // Measured after RespaceBar, so a later shift comes from the accidental and not from the first
    // spacing of the bar.
    const int before = slotAt (1, 240);
    // This also rules out the -1 that slotAt returns when no note starts on the clock.
    ASSERT_GT (before, 0);
    for (CNote* n : Notes (0))
        if (n->GetClock() == 240)
            score->GetSelection()->AddItem (n, CSelect::kAllParts, Bar (0), nullptr);
    TaskCheck::UndoRedo (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
    // Index 2 is the note at clock 240, as the notes stand 120 clocks apart.
    EXPECT_EQ (Notes (0)[2]->GetHead (0)->GetAccidental(), 1);
    EXPECT_GT (slotAt (1, 240), before) << "the other track's note moved over for the sharp";
}

// With "play notes while inserting" the first selected note sounds at its new pitch once;
// the other selected notes stay silent.
TEST_F (HeadTaskTest, AccidentalSoundsTheFirstSelectedNote)
{
    TPrefSet play (gPrefs.m_bDragNote, 1);
    Note (0, 0, -6, 60)->GetHead (0)->onVelocity = 90;
    Note (0, 480, -5, 62)->GetHead (0)->onVelocity = 90;
    SelectNotes (0);
    std::vector<std::pair<int, int>> heard; // pitch, velocity of each note on
    {
        // The hub exists only around the task, so it records nothing from the setup, and its
        // messages are copied to heard before it goes.
        CRecordingHub hub;
        CTaskRunner::DoTask (*score, Task<CAddAccidentalTask> ("Change Accidental", 20503, 1));
        // Keeps note-on messages of any channel. A note-on with velocity 0 means note off in MIDI,
        // so it is not counted.
        for (const auto& m : hub.sent)
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xf0) == 0x90 && m.bytes[2] != 0)
                heard.emplace_back (m.bytes[1], m.bytes[2]);
    }
    // The D went from 62 to 63, which proves that the second note was edited too, although only
    // the 61 may be heard.
    ASSERT_EQ (Notes (0)[1]->GetHead (0)->pitch, 63);
    EXPECT_EQ (heard, (std::vector<std::pair<int, int>> { { 61, 90 } }));
}

// Commands that find nothing of theirs in the selection leave no undo step.
TEST_F (HeadTaskTest, CommandsOnARestLeaveNoUndoStep)
{
    auto* rest = static_cast<CRest*> (Bar (0)->CreateItem (REST_OBJ, 0));
    rest->IBarItem (0, 0, 0);
    rest->SetNoteIndex (3);
    CNote* plain = Note (0, 480, -6, 60); // not selected
    plain->SetStemUp (true); // as the layout gives it
    plain->RedoHeads();
    score->Recalc (ProgramLayoutContext (score.get()));
    for (int id : { 20503, 20505, 13314, 9510, 9522, 9601, 9602, 13584, 13585 })
    {
        SCOPED_TRACE (id);
        score->GetSelection()->DeselectAll (gArtist);
        CScoreItem* r = nullptr;
        ASSERT_TRUE (Bar (0)->GetNextRestSV (r, { 0, 0 }));
        score->GetSelection()->AddItem (r, CSelect::kAllParts, Bar (0), nullptr);
        // Saved after the rest is selected, so the selecting itself cannot show up as a
        // difference.
        const std::string before = TaskCheck::Saved (*score);
        gDocManager.DoCommand (id, -1);
        EXPECT_EQ (score->GetUndoCount(), 0);
        EXPECT_EQ (TaskCheck::Saved (*score), before);
    }
    // a head without an accidental has none to delete
    score->GetSelection()->DeselectAll (gArtist);
    // Now a note is selected, but it has no accidental, so the command must notice that there is
    // nothing to change and not merely that no note was found.
    SelectNotes (0);
    gDocManager.DoCommand (13314, -1);
    EXPECT_EQ (score->GetUndoCount(), 0);
}

TEST_F (HeadTaskTest, DispatchedAccidentalKey)
{
    Note (0, 0, -6, 60);
    SelectNotes (0);
    // Goes through the command dispatch, which has to choose the task and its undo name as well.
    // The flat lowers C from 60 to 59.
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
    // One dot stretches the half note from 960 to 960 + 480 = 1440 clocks, so the rest that fills
    // the bar must start there.
    TaskCheck::UndoRedo (*score, Task<CAddDotTask> ("Change Note Dot", 20498, 0));
    EXPECT_EQ (Notes (0)[0]->GetNumDots(), 1);
    EXPECT_EQ (restClocks(), std::vector<int> ({ 1440 }));
    // The task above gave the first dot. These three go on to two and three dots and then wrap to
    // none, which brings the rest back to 960.
    for (int dots : { 2, 3, 0 })
    {
        SelectNotes (0);
        CTaskRunner::DoTask (*score, Task<CAddDotTask> ("Change Note Dot", 20498, 0));
        EXPECT_EQ (Notes (0)[0]->GetNumDots(), dots);
    }
    EXPECT_EQ (restClocks(), std::vector<int> ({ 960 }));
}

// With automatic beaming the dotted note and the note after it share a beam by the meter,
// and the stems stay as the user set them.
TEST_F (HeadTaskTest, DotBeamsTheStreamAndKeepsTheStems)
{
    TPrefSet beam (gPrefs.m_bAutoBeam, 1);
    Note (0, 0, 4, 77, 0, 0, 4);   // an eighth high on the staff
    Note (0, 240, 4, 77, 0, 0, 5); // a sixteenth
    // Notes this high would normally have their stems down, so stems up can only survive if the
    // task keeps them.
    for (CNote* n : Notes (0))
        n->SetStemUp (true);
    Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 0, false, false, 32767);
    SelectNotes (0, 0);
    TaskCheck::UndoRedo (*score, Task<CAddDotTask> ("Change Note Dot", 20498, 0));
    // The flag is global, so the task must not leave it set for later edits.
    EXPECT_EQ (gFlags[kFlagKeepStems], 0);
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    // The dotted eighth lasts 240 + 120 = 360 clocks, which pushes the sixteenth from 240 to 360.
    // Together they fill one beat of 480 and share a beam.
    EXPECT_EQ (notes[1]->GetClock(), 360);
    int beams = 0;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, BEAM_OBJ);)
        ++beams;
    EXPECT_EQ (beams, 1);
    for (CNote* n : notes)
    {
        EXPECT_TRUE (n->HasBeam()) << n->GetClock();
        EXPECT_TRUE (n->StemIsUp()) << n->GetClock();
    }
}

TEST_F (HeadTaskTest, SharpsToFlatsLeavesOtherHeadsAlone)
{
    Note (0, 0, -6, 61); // C sharp
    Note (0, 480, -5, 61); // D flat
    // Both heads sound 61, so only position and accidental tell them apart: 1 is the sharp on C, 2
    // the flat on D.
    for (CNote* n : Notes (0))
        n->GetHead (0)->SetAccidental (n->GetClock() == 0 ? 1 : 2);
    SelectNotes (0);
    TaskCheck::UndoRedo (*score, Task<CEnharmonicTask> ("Flip Accidental", CEnharmonicTask::kSharpsToFlats, 0));
    auto notes = Notes (0);
    // The C sharp is respelled one step higher as D flat, from -6 to -5, with its pitch unchanged.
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
    // The undone note has its selected flag again, although DeselectAll ran just before. The next
    // DeselectAll therefore has to reach bar 36 for a flag that the undo restored.
    CTaskRunner::Undo (*score);
    ASSERT_EQ (Notes (36)[0]->GetNumDots(), 0);
    EXPECT_TRUE (Notes (36)[0]->IsSelected());
    score->GetSelection()->DeselectAll (gArtist);
    EXPECT_EQ (SelectedFlagLeft (*score), "");
    // Redo brings back the dotted state, which was also selected when the edit ended, so the
    // clearing is checked in this direction too.
    CTaskRunner::Redo (*score);
    score->GetSelection()->DeselectAll (gArtist);
    EXPECT_EQ (SelectedFlagLeft (*score), "");
}
