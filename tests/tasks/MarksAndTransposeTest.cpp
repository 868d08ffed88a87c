/*
 * Runs the mark, transposition, nudge, percussion mark and ottava commands by id on small scores
 * and checks the items, the selection and the undo steps they leave. A test places its notes,
 * selects them and only then fires the command, since the commands work on the selection or on the
 * cursor. Notes are looked up again after a command because items can move when they change.
 * Option flags, transpose settings, the grace count and the nudge clock are globals that outlive a
 * command, so teardown or the test itself has to put them back.
 */
#include "NoteTaskFixture.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "dialogs/CAddOttavaDlg.h"
#include "dialogs/CTransposeDlg.h"
#include "items/COttava.h"
#include "app/ToolOptions.h"
#include "items/TMark.h"
#include "panels/tools/TToolState.h"
#include "score/CTrack.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"
#include "tasks/TTransposeSettings.h"
#include "views/PageViewGlobals.h"

namespace
{
// These are the first ids of three mark palettes; a row is added to get a command. Staccato is row
// 9 of the articulations, so its command is 21248 + 9 = 21257.
constexpr int kArticulation = 21248, kOrnament = 20992, kJazz = 21504;

struct MarksTest : NoteTaskTest
{
    // The option flag and the remembered interval would otherwise leak into the next test, where a
    // plain mark would act as if Alt were down or the transpose dialog would open on a leftover
    // choice.
    void TearDown() override
    {
        gFlags[kFlagOption] = 0;
        gTransposeSettings = {};
        NoteTaskTest::TearDown();
    }
    // Gives the mark types in stored order, so comparing with a list checks the order of adding
    // too. An item without marks gives an empty list.
    static std::vector<int> MarkTypes (CRawHead* item)
    {
        std::vector<int> out;
        for (int i = 0; i < item->GetNumMarks(); ++i)
            out.push_back (item->GetMark (i)->type);
        return out;
    }
};
} // namespace

TEST_F (MarksTest, TaskClassesAreBuilt)
{
    for (const char* name : { "CAddMarkTask", "CTransposeTask", "CFlipTransposeTask", "CDrumTask", "CAddOttavaTask", "CNudgeTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
    for (int id : { 20992, 21248 + 9, 21504, 9472, 9473, 9474, 13619 })
        EXPECT_EQ (gDocManager.GetMissingWork (id), juce::String()) << id;
}

// Row 9 runs twice and leaves the note bare, so the seven rows that follow make exactly seven
// marks. Row 9 is not among them: its last press is then a new kind to be refused, not a toggle
// that removes one.
TEST_F (MarksTest, StaccatoTogglesAndAFullNoteTakesNoMore)
{
    NoteIn (0, 0, 0, -6, 60);
    SelectAllNotes (0);
    Run (kArticulation + 9, "Add Mark");
    EXPECT_EQ (MarkTypes (Notes (0)[0]), std::vector<int> ({ 25 }));
    Run (kArticulation + 9, "Add Mark");
    EXPECT_TRUE (MarkTypes (Notes (0)[0]).empty()) << "the second staccato removes the first";
    // seven marks: an eighth kind is not taken, and no undo step is left
    for (int row : { 0, 1, 2, 3, 6, 7, 10 })
        Run (kArticulation + row, "Add Mark");
    ASSERT_EQ (Notes (0)[0]->GetNumMarks(), 7);
    EXPECT_TRUE (Notes (0)[0]->IsSelected()) << "the selection stays";
    RunsIdle (kArticulation + 9);
    EXPECT_EQ (Notes (0)[0]->GetNumMarks(), 7);
}

TEST_F (MarksTest, RestsTakeFermatasAndPausesOnly)
{
    RestIn (0, 0, 3);
    Select (Rests (0)[0], 0, 0);
    int taken = 0;
    for (int row = 0; row < 36; ++row)
    {
        SCOPED_TRACE (row);
        // The loop does not know beforehand which rows a rest accepts, so a grown undo count is
        // the sign of acceptance. A refused mark must leave no undo step, or the tally would be
        // wrong.
        const int count = score->GetUndoCount();
        gDocManager.DoCommand (kArticulation + row, -1);
        if (score->GetUndoCount() != count)
            ++taken;
    }
    EXPECT_EQ (taken, 4);
    EXPECT_EQ (MarkTypes (Rests (0)[0]), std::vector<int> ({ 39, 40, 43, 44 }));
}

// Any head tied over from before makes the note a continuation: on a single note, and on a
// chord whose tied head is not the first.
TEST_F (MarksTest, TiedNoteRefusesArticulationsButTakesAFermata)
{
    for (int bar : { 0, 1 })
    {
        SCOPED_TRACE (bar == 0 ? "single note" : "second head of a chord");
        // Without this the note of the first measure would still be selected in the second pass
        // and would take part in its commands.
        ClearSelection();
        CNote* n = bar == 0 ? NoteIn (0, 0, 0, -6, 60) : ChordIn (0, 1, 0, { { -6, 60 }, { -2, 67 } });
        ASSERT_EQ (n->GetNumParts(), bar + 1);
        // The measure number doubles as the index of the tied head: head 0 of the single note in
        // measure 0, head 1 of the chord in measure 1. The part count asserted above makes sure
        // that head exists.
        n->GetHead (bar)->Set (CHead::kTieIn, true);
        SelectAllNotes (bar);
        RunsIdle (kArticulation + 9);
        Run (kArticulation + 26, "Add Mark");
        EXPECT_EQ (MarkTypes (Notes (bar)[0]), std::vector<int> ({ 39 }));
    }
}

// A fermata stands above the staff, upright, whatever way the note's stem points: with the
// voice's stems set down, and on a stem-down note of a staff of two voices. The inverted one
// stays below.
TEST_F (MarksTest, FermataStandsAboveWhateverTheStem)
{
    struct TCase
    {
        const char* name;
        int stemSetting;
        bool secondVoice;
    } const cases[] = { { "stems set down", 2, false }, { "two voices", 0, true } };
    // The case index is also the measure, so the two cases use separate notes in one score.
    for (int bar = 0; bar < (int) std::size (cases); ++bar)
    {
        const TCase& c = cases[bar];
        SCOPED_TRACE (c.name);
        // the voice-1 note (items move as their marks grow)
        const auto upper = [&] {
            for (CNote* n : Notes (bar))
                if (n->GetVoice() == 0)
                    return n;
            // The cast gives both returns the type CNote*; a bare nullptr would stop the lambda's
            // return type from being deduced.
            return (CNote*) nullptr;
        };
        score->GetSelection()->DeselectAll (gArtist);
        // The voice's stem setting stays on the track, so it is set anew for each case; the second
        // case puts 0 in place of the first case's 2.
        score->GetTrack (0)->SetStemDir (0, c.stemSetting);
        NoteIn (0, bar, 0, 2, 72)->SetStemUp (false);
        if (c.secondVoice)
            NoteIn (0, bar, 0, -6, 60, 3, 1)->SetStemUp (false);
        ASSERT_NE (upper(), nullptr);
        ASSERT_FALSE (upper()->StemIsUp());
        Select (upper(), 0, bar);
        Run (kArticulation + 26, "Add Mark");
        CNote* marked = upper();
        ASSERT_EQ (MarkTypes (marked), std::vector<int> ({ 39 }));
        // Orientation and side are separate properties: a fermata could be upright yet under the
        // staff, or above it upside down, so both are checked.
        EXPECT_FALSE (marked->GetMark (0)->IsFlipped()) << "upside down";
        EXPECT_TRUE (marked->GetMark (0)->DrawsAbove()) << "under the staff";
        Run (kArticulation + 27, "Add Mark");
        ASSERT_EQ (MarkTypes (upper()), std::vector<int> ({ 39, 40 }));
        EXPECT_FALSE (upper()->GetMark (1)->DrawsAbove()) << "the inverted fermata";
    }
}

TEST_F (MarksTest, ArpeggioUpAndOrnamentsAndJazz)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    SelectAllNotes (0);
    Run (kArticulation + 24, "Add Mark");
    CNote* n = Notes (0)[0];
    ASSERT_EQ (MarkTypes (n), std::vector<int> ({ 31 }));
    // The arrow direction is not part of the mark type. It sits in the variant bits of the flags,
    // so the mask has to be applied before comparing.
    EXPECT_EQ (n->GetMark (0)->flags & TMark::kVariantMask, TMark::kUpArrow);
    Run (kOrnament + 13, "Add Mark"); // "Sharp Accidental for Trill"
    Run (kJazz, "Add Mark");
    EXPECT_EQ (MarkTypes (Notes (0)[0]), std::vector<int> ({ 31, 14, 70 }));
}

// With Alt down, the selected chord's first head leaves the chord and its pitch becomes the mark's
// key switch. From 60 and 64, one head of 64 remains and keySwitch0 holds 60.
TEST_F (MarksTest, AltMakesTheFirstSelectedHeadTheKeySwitch)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    SelectAllNotes (0);
    gFlags[kFlagOption] = 1;
    Run (kArticulation, "Add Mark");
    CNote* n = Notes (0)[0];
    ASSERT_EQ (n->GetNumParts(), 1);
    EXPECT_EQ (n->GetHead (0)->pitch, 64);
    ASSERT_EQ (n->GetNumMarks(), 1);
    EXPECT_EQ (n->GetMark (0)->playback.keySwitch0, 60);
}

TEST_F (MarksTest, AccentNeedsTheChordsFirstHeadSelected)
{
    CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    // The last argument selects head 1, pitch 64, alone. The chord's first head is then unselected
    // and the accent must be refused without an undo step.
    Select (n, 0, 0, 1);
    RunsIdle (kArticulation);
}

TEST_F (MarksTest, NothingSelectedLeavesNoUndoStep)
{
    NoteIn (0, 0, 0, -6, 60);
    RunsIdle (kArticulation + 9);
    RunsIdle (9473);
}

// ---- transposition

TEST_F (MarksTest, UpAnOctaveThenDownGiveBackThePitch)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -5, 62);
    SelectAllNotes (0);
    Run (9473, "Transpose", -1, true);
    ASSERT_EQ (Notes (0).size(), 2u);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 72);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->sPos, 1);
    EXPECT_EQ (Notes (0)[1]->GetHead (0)->pitch, 74);
    EXPECT_TRUE (Notes (0)[0]->IsSelected()) << "the selection stays";
    Run (9474, "Transpose", -1, true);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 60);
    EXPECT_FALSE (gTransposeSettings.bUp);
}

TEST_F (MarksTest, DialogChromaticIntervalsSpellTheLetter)
{
    struct Case
    {
        int interval;
        bool up;
        int pitch, sPos, accidental;
    };
    // from C4: a diminished second up is D double flat, an augmented unison C sharp, a minor
    // third down A natural
    const Case cases[] = { { 1, true, 60, -5, 5 }, { 0, true, 61, -6, 1 }, { 5, false, 57, -8, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.interval);
        // Set-up and teardown are called by hand in each pass, besides the framework's own calls.
        // Teardown clears the transpose settings, so no case opens the dialog with the choices of
        // the case before it.
        SetUp();
        NoteIn (0, 0, 0, -6, 60);
        SelectAllNotes (0);
        CScopedModalScript script ([&] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<CTransposeDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            // The type comes first because it decides which intervals the list holds; picking a
            // row before it would index the wrong list.
            dlg->buttonClicked (&dlg->m_chromaticBtn);
            EXPECT_EQ (dlg->m_intervals.getNumItems(), 19);
            dlg->m_intervals.setSelectedItemIndex (c.interval, juce::dontSendNotification);
            // The selection was made without notification, so the dialog has to be told before
            // Done or it would keep the former interval.
            dlg->comboBoxChanged (&dlg->m_intervals);
            dlg->buttonClicked (c.up ? &dlg->m_upBtn : &dlg->m_downBtn);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        });
        Run (9472, "Transpose", -1, true);
        const CHead* h = Notes (0)[0]->GetHead (0);
        EXPECT_EQ (h->pitch, c.pitch);
        EXPECT_EQ (h->sPos, c.sPos);
        EXPECT_EQ (h->GetAccidental(), c.accidental);
        TearDown();
    }
}

TEST_F (MarksTest, DialogOpensWithTheOctaveAfterUpAnOctaveAndCancelChangesNothing)
{
    NoteIn (0, 0, 0, -6, 60);
    SelectAllNotes (0);
    // This command is here for its side effect: it leaves a chromatic octave up in the shared
    // settings, which the dialog then shows.
    gDocManager.DoNotesCommand (9473, -1);
    int runs = 0;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        ++runs;
        auto* dlg = dynamic_cast<CTransposeDlg*> (r.component);
        EXPECT_NE (dlg, nullptr);
        if (dlg != nullptr)
        {
            EXPECT_TRUE (dlg->m_chromaticBtn.getToggleState());
            EXPECT_FALSE (dlg->m_diatonicBtn.getToggleState());
            EXPECT_TRUE (dlg->m_upBtn.getToggleState());
            EXPECT_EQ (dlg->m_intervals.getText(), "Perfect Octave");
            // each type keeps its own interval
            dlg->buttonClicked (&dlg->m_diatonicBtn);
            EXPECT_EQ (dlg->m_intervals.getText(), "Octave");
            dlg->buttonClicked (&dlg->m_chromaticBtn);
            EXPECT_EQ (dlg->m_intervals.getText(), "Perfect Octave");
        }
        return TModalAnswer { 0, {} };
    });
    RunsIdle (9472);
    // The expectations inside the script count only if it ran, so this guards against a dialog
    // that never opened.
    EXPECT_EQ (runs, 1);
}

TEST_F (MarksTest, PercussionTrackIsLeftAlone)
{
    Make (2, 2);
    score->GetTrack (1)->m_trackType = 3;
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (1, 0, 0, -6, 60);
    // Both tracks are in the selection, so the percussion note keeps its 60 because of its track
    // type and not because it was left out.
    SelectBars (0, 0, 1, 0);
    Run (9473, "Transpose", -1, true);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 72);
    CScoreItem* drum = nullptr;
    ASSERT_TRUE (Bar (0, 1)->GetNextItem (drum, NOTE_OBJ));
    EXPECT_EQ (static_cast<CNote*> (drum)->GetHead (0)->pitch, 60);
}

TEST_F (MarksTest, ShowTracksTransposedTwiceGivesBackTheDocument)
{
    // The track needs a transposition of its own, or switching the view would leave the notes
    // alike in both states.
    score->GetTrack (0)->m_transposeSteps = -2;
    NoteIn (0, 0, 0, -6, 60)->SetStemUp (true); // as the layout leaves it
    const std::string before = Saved (*score);
    const std::string flipped = Run (13619, "Show Tracks Transposed");
    EXPECT_TRUE (score->m_bTransposed);
    gDocManager.DoCommand (13619, -1);
    EXPECT_FALSE (score->m_bTransposed);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
    // The second run was an undo step of its own, so undoing it brings back the transposed
    // document and not the first one.
    CTaskRunner::Undo (*score);
    EXPECT_TRUE (score->m_bTransposed);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), flipped));
}

// ---- nudges

namespace
{
// The nudge clock is replaced by a counter the tests advance themselves, so key repeat timing does
// not depend on the speed of the machine. Chromatic dragging is off, which makes vertical nudges
// move by scale steps.
struct NudgeTest : MarksTest
{
    int64_t m_now = 1000;
    void SetUp() override
    {
        MarksTest::SetUp();
        gDocManager.m_nudgeClock = [this] { return m_now; };
        gPrefs.m_bDragChromatic = 0;
    }
    void TearDown() override
    {
        // The clock lambda holds a pointer to this fixture and must be dropped before the fixture
        // goes, or a later nudge would call into a dead object.
        gDocManager.m_nudgeClock = nullptr;
        gFlags[kFlagNudging] = 0;
        MarksTest::TearDown();
    }
};
} // namespace

TEST_F (NudgeTest, HeldKeyStepsEveryAcceptedPressAsOneUndoStep)
{
    NoteIn (0, 0, 0, -6, 60);
    SelectAllNotes (0);
    const std::string before = Saved (*score);
    const int count = score->GetUndoCount();
    // The presses fall at 1000, 1150, 1300, 1450 and 1600, far enough apart for all five to count.
    // The nudging flag stays set between them, which keeps them in one undo step.
    for (int press = 0; press < 5; ++press)
    {
        gDocManager.DoCommand (8594, -1);
        m_now += 150;
    }
    // The counter stands at 1750 after the loop, so this makes it 1650. The sixth press comes too
    // soon and must be ignored: the pitch stops at 69 and no step is added.
    m_now -= 100; // 50 ms after the last accepted press
    gDocManager.DoCommand (8594, -1);
    EXPECT_EQ (score->GetUndoCount(), count + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Nudge");
    // C D E F G A: five scale steps
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 69);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->sPos, -1);
    EXPECT_TRUE (Notes (0)[0]->IsSelected());
    const std::string after = Saved (*score);
    CTaskRunner::Undo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
    CTaskRunner::Redo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));

    // the key released: the next press is a new undo step
    gFlags[kFlagNudging] = 0;
    m_now += 1000;
    gDocManager.DoCommand (8595, -1);
    EXPECT_EQ (score->GetUndoCount(), count + 2);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 67);
}

TEST_F (NudgeTest, SidewaysToTheNeighbouringSlot)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -5, 62);
    NoteIn (0, 0, 960, -4, 64);
    Select (Notes (0)[1], 0, 0);
    const int from = Notes (0)[1]->GetSlot();
    Run (8593, "Nudge");
    gFlags[kFlagNudging] = 0;
    CNote* moved = nullptr;
    // The nudge changes the slot and may move the item, so the note is found by its pitch, which a
    // sideways nudge leaves alone and which is unique in this measure.
    for (CNote* n : Notes (0))
        if (n->GetHead (0)->pitch == 62)
            moved = n;
    ASSERT_NE (moved, nullptr);
    EXPECT_GT (moved->GetSlot(), from);
    EXPECT_EQ (moved->GetClock(), 480) << "the time stays";
}

TEST_F (NudgeTest, SlurAndBeamEndsFollowTheirNote)
{
    // a slur from the first to the last of three quarters
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -5, 62);
    NoteIn (0, 0, 960, -4, 64);
    SelectAllNotes (0);
    Run (9587, "Add Slur");
    auto pitchNote = [this] (int pitch) -> CNote* {
        for (CNote* n : Notes (0))
            if (n->GetHead (0)->pitch == pitch)
                return n;
        return nullptr;
    };
    struct Case { int pitch; int cmd; bool start; };
    // Both ends are moved inwards: the first note right with 8593, the last note left with 8592.
    // That covers the slur's start slot and its end slot with one slur.
    const Case cases[] = { { 60, 8593, true }, { 64, 8592, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.pitch);
        Select (pitchNote (c.pitch), 0, 0);
        const int from = pitchNote (c.pitch)->GetSlot();
        Run (c.cmd, "Nudge");
        gFlags[kFlagNudging] = 0;
        CNote* moved = pitchNote (c.pitch);
        ASSERT_NE (moved, nullptr);
        // If the note had not moved, the comparison of the slur's end with its slot would hold
        // without proving anything.
        ASSERT_NE (moved->GetSlot(), from);
        auto slurs = Items<CBarItem> (0, SLUR_OBJ);
        ASSERT_EQ (slurs.size(), 1u);
        EXPECT_EQ (c.start ? slurs[0]->m_slot : slurs[0]->GetEndSlot(), moved->GetSlot());
        // The note on which the slur begins answers to HasEndSlur, and the note on which it ends
        // answers to HasStartSlur; keep this pairing when adding cases.
        EXPECT_TRUE (c.start ? moved->HasEndSlur() : moved->HasStartSlur()) << "the note keeps its slur";
    }
}

TEST_F (NudgeTest, BeamedLastNoteStaysInItsBeam)
{
    Eighths (0, { 0, 240, 480, 720 });
    SelectAllNotes (0);
    Run (9552, "Beam");
    ASSERT_EQ (Items<CBarItem> (0, BEAM_OBJ).size(), 1u);
    // This note comes after the beam command, so the beam still ends on the fourth eighth, the one
    // that is nudged.
    NoteIn (0, 0, 1440, -2, 69); // a slot to nudge into
    CNote* last = Notes (0)[3];
    // Pitch and clock are read before the nudge because the pointer may not survive it. Together
    // they identify the note afterwards, as neither changes in a sideways move.
    const int pitch = last->GetHead (0)->pitch, clock = last->GetClock();
    Select (last, 0, 0);
    Run (8593, "Nudge");
    gFlags[kFlagNudging] = 0;
    CNote* moved = nullptr;
    for (CNote* n : Notes (0))
        if (n->GetClock() == clock && n->GetHead (0)->pitch == pitch)
            moved = n;
    ASSERT_NE (moved, nullptr);
    EXPECT_TRUE (moved->HasBeam());
    auto beams = Items<CBarItem> (0, BEAM_OBJ);
    ASSERT_EQ (beams.size(), 1u);
    EXPECT_EQ (beams[0]->GetEndSlot(), moved->GetSlot());
}

// ---- percussion marks and ottavas

TEST_F (MarksTest, DrumMarksParenthesesAndSymbolGlyphs)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    SelectAllNotes (0);
    Run (13584, "Add Drum Mark");
    CNote* n = Notes (0)[0];
    // Parentheses are a flag on the head and not a mark, which is why the list of marks below
    // starts with the circle.
    EXPECT_TRUE (n->GetHead (0)->Has (CHead::kParen));
    EXPECT_FALSE (n->GetHead (1)->Has (CHead::kParen)) << "the first head only";
    // a circle, then a plus: both stay (another glyph adds); a second plus removes the plus
    for (int id : { 13585, 13586 })
    {
        SelectAllNotes (0);
        Run (id, "Add Drum Mark");
    }
    n = Notes (0)[0];
    // Symbol marks share type 250, so a toggle has to compare the glyph as well. By type alone the
    // plus would have removed the circle.
    ASSERT_EQ (MarkTypes (n), std::vector<int> ({ 250, 250 }));
    EXPECT_EQ (n->GetMark (0)->glyph.symbol, 0xE83D);
    EXPECT_EQ (n->GetMark (1)->glyph.symbol, 0xE582);
    SelectAllNotes (0);
    Run (13586, "Add Drum Mark");
    n = Notes (0)[0];
    ASSERT_EQ (n->GetNumMarks(), 1);
    EXPECT_EQ (n->GetMark (0)->glyph.symbol, 0xE83D);
    // "Attach Left" with Alt down attaches R; the arrows sit 50 units off
    SelectAllNotes (0);
    gFlags[kFlagOption] = 1;
    Run (13587, "Add Drum Mark");
    // The flag is cleared straight after the command it is meant for, so that the arrow command
    // runs without Alt.
    gFlags[kFlagOption] = 0;
    SelectAllNotes (0);
    Run (13589, "Add Drum Mark");
    n = Notes (0)[0];
    ASSERT_EQ (n->GetNumMarks(), 3);
    EXPECT_EQ (n->GetMark (1)->glyph.symbol, 'R');
    EXPECT_EQ (n->GetMark (2)->type, 50);
    EXPECT_EQ (n->GetMark (2)->vOffset, 50);
}

TEST_F (MarksTest, InsertGraceNotesBeforeTheNote)
{
    gGraceCount = 3; // the percussion palette's count
    NoteIn (0, 0, 960, -6, 60)->GetHead (0)->onVelocity = 77;
    SelectAllNotes (0);
    Run (13582, "Add Drum Mark");
    // Teardown does not reset this count, so it goes back to 1 as soon as the command has run.
    gGraceCount = 1;
    std::vector<CNote*> graces;
    for (CNote* n : Notes (0))
        if (n->IsGrace())
            graces.push_back (n);
    ASSERT_EQ (graces.size(), 3u);
    // The checks below rely on playing order, so the grace notes are sorted by slot and not taken
    // as the measure lists them.
    std::sort (graces.begin(), graces.end(), [] (CNote* a, CNote* b) { return a->GetSlot() < b->GetSlot(); });
    for (int k = 0; k < 3; ++k)
    {
        const CHead* h = graces[(size_t) k]->GetHead (0);
        // the respacing of the measure places them; they stay in order before the note
        EXPECT_LT (graces[(size_t) k]->GetSlot(), Notes (0).back()->GetSlot());
        // The grace notes sound ahead of the main note at 30 apart: with three of them the offsets
        // are -90, -60 and -30.
        EXPECT_EQ (h->offsetTime, -30 * (3 - k));
        EXPECT_EQ (h->clocks, 60);
        // The main note was given the unusual velocity 77, so finding it here shows that it came
        // from that note and not from a default.
        EXPECT_EQ (h->onVelocity, 77);
        EXPECT_EQ (graces[(size_t) k]->m_scalePct, 70);
        EXPECT_EQ (graces[(size_t) k]->GetNoteIndex(), 4);
        EXPECT_TRUE (graces[(size_t) k]->HasBeam());
    }
    EXPECT_EQ (Items (0, BEAM_OBJ).size(), 1u);
    EXPECT_FALSE (Notes (0).back()->IsSelected());
}

// The grace notes respace their system: one undo puts back the other track and the other
// measures of the system too.
TEST_F (MarksTest, GraceNotesUndoTheirSystemsRespacing)
{
    Make (3, 2);
    for (int track : { 0, 1 })
        for (int clock = 0; clock < 1920; clock += 240)
            NoteIn (track, 0, clock, -6 + clock / 240 % 4, 60, 4)->SetStemUp (true);
    // Layout and spacing must settle before a slot is noted, or the later shift could come from
    // the first spacing instead of the grace notes.
    score->Recalc (ProgramLayoutContext (score.get()));
    ASSERT_TRUE (score->RespaceBar (ProgramLayoutContext (score.get()), 0));
    ASSERT_EQ (score->GetBar (2)->GetLine(), score->GetBar (0)->GetLine()) << "one system";
    // Index 2 is clock 480 in both tracks, so this note stands at the same time as the one that
    // receives the grace notes.
    const int slot = Notes (0, 1)[2]->GetSlot();
    Select (Notes (0)[2], 0, 0);
    gGraceCount = 2;
    Run (13582, "Add Drum Mark");
    gGraceCount = 1;
    EXPECT_GT (Notes (0, 1)[2]->GetSlot(), slot) << "the other track makes room for the grace notes";
}

// An added interval and an arpeggio make room in their measure for every track: one undo
// puts the other track's notes back where they stood.
TEST_F (MarksTest, MeasureRespacedForEveryTrackUndoesWhole)
{
    struct TCase
    {
        int id;
        const char* undoName;
    } const cases[] = { { 9504, "Add Interval" }, { kArticulation + 23, "Add Mark" } };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The score is made anew for each command, so the arpeggio does not start from the spacing
        // left by the added interval.
        Make (3, 2);
        for (int track : { 0, 1 })
            for (int clock = 0; clock < 1920; clock += 240)
                NoteIn (track, 0, clock, -6 + clock / 240 % 4, 60, 4)->SetStemUp (true);
        score->Recalc (ProgramLayoutContext (score.get()));
        ASSERT_TRUE (score->RespaceBar (ProgramLayoutContext (score.get()), 0));
        const int slot = Notes (0, 1)[1]->GetSlot();
        SelectAllNotes (0);
        Run (c.id, c.undoName);
        // Only the fact of a move is asserted, not its direction or size, which leaves the spacing
        // rules free to change.
        EXPECT_NE (Notes (0, 1)[1]->GetSlot(), slot) << "the other track's notes moved";
    }
}

TEST_F (MarksTest, OttavaOverTheSelectionAndItsEdit)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -5, 62);
    SelectAllNotes (0);
    // the dialog's Cancel leaves everything as it was
    {
        CScopedModalScript cancel ([] (const TModalRequest&) { return TModalAnswer { 0, {} }; });
        RunsIdle (9589);
    }
    Run (13569, "Edit Ottava", -1, true);
    auto ottavas = Items<COttava> (0, OTTAVA_OBJ);
    ASSERT_EQ (ottavas.size(), 1u);
    EXPECT_EQ (ottavas[0]->GetSubType(), 1);
    EXPECT_EQ (ottavas[0]->m_pitchOffset, -12);
    EXPECT_GT (ottavas[0]->m_vOffset, 0) << "an 8vb goes below the staff";

    // edited into a 15ma without brackets
    TScoreCursor c = score->GetCursor();
    c.m_track = 0;
    c.m_bar = 0;
    c.m_pItem = ottavas[0];
    score->SetCursor (c);
    CScopedModalScript edit ([] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CAddOttavaDlg*> (r.component);
        EXPECT_NE (dlg, nullptr);
        if (dlg == nullptr)
            return TModalAnswer { 0, {} };
        EXPECT_TRUE (dlg->m_type[1].getToggleState());
        dlg->buttonClicked (&dlg->m_type[2]);
        dlg->buttonClicked (&dlg->m_brackets);
        // The two clicks toggle: brackets and dashes were on after the insert, so one click each
        // turns them off.
        dlg->buttonClicked (&dlg->m_dotted);
        return TModalAnswer { 1, {} };
    });
    Run (13068, "Edit Ottava", -1, true);
    ottavas = Items<COttava> (0, OTTAVA_OBJ);
    ASSERT_EQ (ottavas.size(), 1u);
    EXPECT_EQ (ottavas[0]->GetSubType(), 2);
    // Type 2 raises by two octaves, hence 24, where type 1 lowered by 12. The offset has to follow
    // the type, sign included.
    EXPECT_EQ (ottavas[0]->m_pitchOffset, 24);
    EXPECT_FALSE (ottavas[0]->Has (COttava::kShowBrackets));
    EXPECT_FALSE (ottavas[0]->Has (COttava::kDashed));

    // OK on the dialog as it opened changes nothing and leaves no undo step
    c.m_pItem = ottavas[0];
    score->SetCursor (c);
    CScopedModalScript keep ([] (const TModalRequest&) { return TModalAnswer { 1, {} }; });
    const std::string before = Saved (*score);
    const int count = score->GetUndoCount();
    gDocManager.DoNotesCommand (13068, -1);
    EXPECT_EQ (score->GetUndoCount(), count);
    EXPECT_EQ (Saved (*score), before);
}

TEST_F (MarksTest, OttavaWithoutNotesSpansTheCursorsMeasure)
{
    // only a dynamic is selected: the ottava takes the cursor's measure
    auto* d = static_cast<CBarItem*> (Bar (1)->CreateItem (DYNAMIC_OBJ, 480, true));
    d->IBarItem (0, 480, 256);
    Select (d, 0, 1);
    // With no note to take a range from, the command falls back on the cursor, so the measure set
    // here decides where the ottava lands.
    score->SetCurrent (0, 0, 1, 0);
    Run (13568, "Edit Ottava", -1, true);
    ASSERT_EQ (Items<COttava> (1, OTTAVA_OBJ).size(), 1u);
    COttava* o = Items<COttava> (1, OTTAVA_OBJ)[0];
    EXPECT_EQ (o->GetSlot(), 0);
    EXPECT_EQ (o->m_endSlot, 1023);
    // The ottava sits in measure 1 and yet its end measure is 0: the field counts measures onward
    // from the start, so 0 means it ends where it began.
    EXPECT_EQ (o->m_endBar, 0);
}
