/*
 * Drives the commands for note values, rests, beams, drum pitches and tuplets on a small score
 * held in memory. A typical test puts notes into a bar at given clocks, selects them, sends a
 * command number through Run or gDocManager, then fetches the items again and compares clocks,
 * played lengths and flags. Times are in clocks, with 480 to a quarter and 1920 to a bar. Tuplet
 * settings, preferences and the step length are globals that the commands read or write, so the
 * fixture sets or restores them around each test.
 */
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <functional>
#include "NoteTaskFixture.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CAutoBeam.h"
#include "score/CTrack.h"
#include "score/TLayoutContext.h"
#include "tasks/CEditTupletTask.h"
#include "panels/tools/TToolState.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Adds to the note fixture a fixed step length and a copy of the globals that these tests change.
// A test may therefore write gPrefs and gTupletInfo freely.
struct RhythmTest : NoteTaskTest
{
    void SetUp() override
    {
        NoteTaskTest::SetUp();
        // Entered notes sound for 90 percent of their written value, which gives the played
        // lengths expected below: 216 for an eighth, 432 for a quarter, 864 for a half.
        gToolState.m_stepDurationPct = 90;
        keptTuplet = gTupletInfo;
        keptPrefs = gPrefs;
    }
    void TearDown() override
    {
        // The globals go back before the base fixture is torn down, the reverse of the order in
        // SetUp.
        gTupletInfo = keptTuplet;
        gPrefs = keptPrefs;
        NoteTaskTest::TearDown();
    }
    // Four eighths from clock 0 under one beam made by the engine.
    CBeam* FourBeamed (int bar)
    {
        // The notes must be in the bar before the beamer is given them as candidates; MakeBeams
        // then joins what it was given. The result is null unless the bar ends up with exactly one
        // beam, so callers check it before selecting it.
        Eighths (bar, { 0, 240, 480, 720 });
        CAutoBeam beamer;
        beamer.Init (LayoutContextOf (score.get(), gArtist, {}), Bar (bar), false, 0, false);
        for (CNote* n : Notes (bar))
            beamer.AddCandidate (n, Bar (bar));
        EXPECT_TRUE (beamer.MakeBeams (nullptr));
        auto beams = Items<CBeam> (bar, BEAM_OBJ);
        return beams.size() == 1 ? beams[0] : nullptr;
    }
    TTupletInfo keptTuplet {};
    TPreferences keptPrefs {};
};
} // namespace

TEST_F (RhythmTest, QuarterKeyGivesEnteredNotesTheStepLengthAndKeepsRecordedOnes)
{
    // 200 differs from the 216 that an eighth gets at 90 percent, so a length that was left alone
    // can be told from one that was computed.
    NoteIn (0, 0, 0, -6, 60, 4)->GetHead (0)->clocks = 200;
    CNote* recorded = NoteIn (0, 0, 240, -5, 62, 4);
    recorded->GetHead (0)->clocks = 230;
    // This flag is the difference that matters between the two notes: it makes the command keep
    // the played length of 230 while the written value still changes.
    recorded->m_shapeByte |= CRawNote::kWasRecorded;
    SelectAllNotes (0);
    Run (20483, "Change Note Value");
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 2u);
    for (CNote* n : notes)
        EXPECT_EQ (n->GetNoteIndex(), 3);
    EXPECT_EQ (notes[0]->GetHead (0)->clocks, 432); // 480 x 90 / 100
    EXPECT_EQ (notes[1]->GetHead (0)->clocks, 230);
    EXPECT_EQ (notes[1]->GetClock(), 480);          // re-timed after the first quarter
    EXPECT_TRUE (notes[0]->IsSelected());           // the selection stays
}

TEST_F (RhythmTest, AShorterValueLeavesARestWhenRestsAreAutomatic)
{
    gPrefs.m_bAutoRests = 1;
    NoteIn (0, 0, 0, -6, 60, 2);
    // The bar is filled before the edit. Shortening the half note from 960 to 480 clocks then
    // opens a gap at 480, and the first rest has to start there.
    Bar (0)->FillGaps (ProgramLayoutContext (Bar (0)->m_pScore), { 0, 0 }, 0, false, false, 32767);
    SelectAllNotes (0);
    Run (20483, "Change Note Value");
    std::vector<int> rests;
    for (CRest* r : Rests (0))
        rests.push_back (r->GetClock());
    ASSERT_FALSE (rests.empty());
    EXPECT_EQ (rests[0], 480);
    EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), 3);
}

// The command works in both directions and keeps the same undo name. Here the new note takes its
// value and staff position from the rest, its pitch from that position under the clef, and its
// velocity from the cursor.
TEST_F (RhythmTest, ConvertToRestTurnsARestIntoAOneHeadNote)
{
    RestIn (0, 0, 2, 0, -2);
    Select (Rests (0)[0], 0, 0);
    score->m_cursor.m_velocity = 90;
    score->m_cursor.m_velocity2 = 64;
    Run (20579, "Convert to Rest");
    ASSERT_EQ (Notes (0).size(), 1u);
    CNote* n = Notes (0)[0];
    EXPECT_EQ (n->GetNumParts(), 1);
    EXPECT_EQ (n->GetNoteIndex(), 2);
    EXPECT_EQ (n->GetHead (0)->clocks, 864); // 90 % of a half note
    EXPECT_EQ (n->GetHead (0)->sPos, -2);
    EXPECT_EQ (n->GetHead (0)->pitch, 67);   // treble clef: G, two steps below the middle line
    EXPECT_EQ (n->GetHead (0)->onVelocity, 90);
    EXPECT_TRUE (Rests (0).empty());
}

// The note at 1440 lasts 480 clocks and so ends at the bar line, where its tie leads to the first
// note of the next bar. Converting that second note has to reach back into bar 0, removing the tie
// item and clearing the tie flag on the head it left from.
TEST_F (RhythmTest, ConvertToRestDropsTheTieFromThePreviousBar)
{
    CNote* a = NoteIn (0, 0, 1440, -6, 60);
    CNote* b = NoteIn (0, 1, 0, -6, 60);
    TieIn (0, 0, a, 1, b);
    Select (b, 0, 1);
    Run (20579, "Convert to Rest");
    EXPECT_TRUE (Notes (1).empty());
    ASSERT_EQ (Rests (1).size(), 1u);
    EXPECT_EQ (Rests (1)[0]->GetNoteIndex(), 3);
    EXPECT_TRUE (Items (0, TIE_OBJ).empty());
    EXPECT_FALSE (Notes (0)[0]->GetHead (0)->Has (CHead::kTieOut));
}

TEST_F (RhythmTest, BreakInMiddleHidesTheInnerNotesOfALongBeamOnly)
{
    CBeam* beam = FourBeamed (0);
    ASSERT_NE (beam, nullptr);
    Select (beam, 0, 0);
    Run (9554, "Beam");
    // Items are looked up again after a command instead of relying on a pointer taken before it.
    beam = Items<CBeam> (0, BEAM_OBJ)[0];
    EXPECT_TRUE (beam->Has (CBeam::kBroken));
    std::vector<bool> hidden;
    for (CNote* n : Notes (0))
        hidden.push_back (n->IsHidden());
    EXPECT_EQ (hidden, std::vector<bool> ({ false, true, true, false }));
    // a second use takes it back
    Select (beam, 0, 0);
    gDocManager.DoCommand (9554, -1);
    ASSERT_EQ (Notes (0).size(), 4u);
    for (CNote* n : Notes (0))
        EXPECT_FALSE (n->IsHidden());
}

// A beam over two notes has no inner notes, so breaking it sets the flag and hides nothing.
TEST_F (RhythmTest, BreakInMiddleOnTwoNotesAndHideTupletOnlyToggleFlags)
{
    Eighths (0, { 0, 240 });
    CAutoBeam beamer;
    beamer.Init (LayoutContextOf (score.get(), gArtist, {}), Bar (0), false, 0, false);
    for (CNote* n : Notes (0))
        beamer.AddCandidate (n, Bar (0));
    ASSERT_TRUE (beamer.MakeBeams (nullptr));
    ASSERT_EQ (Items (0, BEAM_OBJ).size(), 1u);
    Select (Items (0, BEAM_OBJ)[0], 0, 0);
    Run (9554, "Beam");
    EXPECT_TRUE (Items<CBeam> (0, BEAM_OBJ)[0]->Has (CBeam::kBroken));
    ASSERT_EQ (Notes (0).size(), 2u);
    for (CNote* n : Notes (0))
        EXPECT_FALSE (n->IsHidden());
    Select (Items (0, BEAM_OBJ)[0], 0, 0);
    Run (9555, "Beam");
    EXPECT_TRUE (Items<CBeam> (0, BEAM_OBJ)[0]->Has (CBeam::kHideTuplet));
}

TEST_F (RhythmTest, ManualBeamsCrossTheBarLineWhileMeterBeamsStayInTheirBars)
{
    // 9553 joins the selected notes across the bar line and 9552 beams each bar by itself. The
    // four eighths run without a gap, from 1440 in bar 0 to 480 in bar 1, so the command alone
    // decides where the beams end.
    for (int cmd : { 9553, 9552 })
    {
        SCOPED_TRACE (cmd);
        Make (4, 1);
        Eighths (0, { 1440, 1680 });
        Eighths (1, { 0, 240 });
        SelectAllNotes (0);
        SelectAllNotes (1);
        Run (cmd, "Beam");
        const auto first = Items<CBeam> (0, BEAM_OBJ), second = Items<CBeam> (1, BEAM_OBJ);
        ASSERT_EQ (first.size(), 1u);
        if (cmd == 9553)
        {
            // A beam across the line is stored in the bar where it starts and names the bar where
            // it ends, so bar 1 holds no beam item although its notes are beamed.
            EXPECT_EQ (first[0]->GetEndBar(), 1);
            EXPECT_TRUE (second.empty());
        }
        else
        {
            EXPECT_EQ (first[0]->GetEndBar(), 0);
            EXPECT_EQ (second.size(), 1u);
        }
        for (int b : { 0, 1 })
        {
            ASSERT_EQ (Notes (b).size(), 2u);
            for (CNote* n : Notes (b))
                EXPECT_TRUE (n->HasBeam());
        }
    }
}

// With a beam selected and no notes, the keys that otherwise change note values or add a triplet
// set m_firstSecondary instead, to 4 and then to 3.
TEST_F (RhythmTest, NoteValueKeysOnBeamsAloneSetTheirGrouping)
{
    CBeam* beam = FourBeamed (0);
    ASSERT_NE (beam, nullptr);
    Select (beam, 0, 0);
    Run (20484, "Beam");
    EXPECT_EQ (Items<CBeam> (0, BEAM_OBJ)[0]->m_firstSecondary, 4);
    Select (Items (0, BEAM_OBJ)[0], 0, 0);
    Run (20501, "Beam"); // the tuplet key regroups by three instead of adding a triplet
    EXPECT_EQ (Items<CBeam> (0, BEAM_OBJ)[0]->m_firstSecondary, 3);
    EXPECT_TRUE (Items (0, TUPLET_OBJ).empty());
}

TEST_F (RhythmTest, ChangePitchToMovesOnlyTheSelectedHeadOfAPercussionNote)
{
    CTrack* track = score->GetTrack (0);
    track->m_trackType = 3;
    // The entry reads as pitch 38, head type 5, staff position 1 and voice 0. The changed head
    // must take all of the first three.
    track->m_drumParts[0] = { 38, 5, 1, 0, 0 };
    CNote* n = ChordIn (0, 0, 0, { { -6, 36 }, { 2, 42 } });
    Select (n, 0, 0, 1);
    Run (13623, "Change Note Pitch", 38);
    n = Notes (0)[0];
    int changed = 0;
    // Heads are found by pitch, not by index, so the check holds even if the edit reorders them:
    // one moves from 42 to 38, the other stays at 36.
    for (int p = 0; p < n->GetNumParts(); ++p)
        if (n->GetHead (p)->pitch == 38)
        {
            ++changed;
            EXPECT_EQ (n->GetHead (p)->sPos, 1);
            EXPECT_EQ (n->GetHead (p)->GetHeadType(), 5);
        }
        else
            EXPECT_EQ (n->GetHead (p)->pitch, 36);
    EXPECT_EQ (changed, 1);
}

// A drum the map keeps in another voice still has its place: the note takes that staff
// position, and the head drawn there in the note's own voice (none: the plain head).
TEST_F (RhythmTest, ChangePitchToADrumOfAnotherVoiceTakesItsStaffPosition)
{
    CTrack* track = score->GetTrack (0);
    track->m_trackType = 3;
    // Each entry is overwritten first, so the one set below is the only match for pitch 38.
    for (auto& d : track->m_drumParts)
        d = { 0, 0, -40, 7, 0 };
    // The fourth value puts this drum in voice 1 while the note is in voice 0. The position 1 is
    // still used, but head type 5 belongs to the other voice, so type 0 is expected.
    track->m_drumParts[0] = { 38, 5, 1, 1, 0 };
    CNote* n = NoteIn (0, 0, 0, -6, 36);
    Select (n, 0, 0);
    Run (13623, "Change Note Pitch", 38);
    n = Notes (0)[0];
    EXPECT_EQ (n->GetHead (0)->pitch, 38);
    EXPECT_EQ (n->GetHead (0)->sPos, 1);
    EXPECT_EQ (n->GetHead (0)->GetHeadType(), 0);
}

// The track type is left as the fixture made it, so the matching drum entry must have no effect.
// The command is sent directly because no undo step is expected from it.
TEST_F (RhythmTest, ChangePitchToLeavesNotesOfOtherTracks)
{
    score->GetTrack (0)->m_drumParts[0] = { 38, 5, 1, 0, 0 };
    Select (NoteIn (0, 0, 0, -6, 60), 0, 0);
    const std::string before = Saved (*score);
    gDocManager.DoCommand (13623, 38);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->pitch, 60);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
}

// ---- tuplets

TEST_F (RhythmTest, TripletOfThreeEighthsKeepsWhereTheyPlay)
{
    // With this off, the command changes the written times and leaves the sounding ones as they
    // were.
    gTupletInfo.changePlayback = 0;
    Eighths (0, { 0, 240, 480 });
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    const auto tuplets = Items<CTuplet> (0, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 1u);
    EXPECT_EQ (tuplets[0]->GetStatus(), 31);
    EXPECT_EQ (tuplets[0]->m_tupletTop, 3);
    EXPECT_EQ (tuplets[0]->m_tupletBot, 2);
    // The command stores the unit it found in the selection, here the eighth.
    EXPECT_EQ (gTupletInfo.unitIndex, 4);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 3u);
    // Three eighths share the time of two: 240 x 2 / 3 = 160 clocks each.
    const int clocks[] = { 0, 160, 320 };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[i]->GetClock(), clocks[i]);
        EXPECT_TRUE (notes[i]->HasTuplet());
        EXPECT_EQ (notes[i]->m_tupletTop, 3);
        // Still 90 percent of a plain eighth, 240 x 90 / 100, and not of the 160 clocks the note
        // now takes.
        EXPECT_EQ (notes[i]->GetHead (0)->clocks, 216);
        // the played start stays at the old clock
        EXPECT_EQ (notes[i]->GetClock() + notes[i]->GetHead (0)->offsetTime, (int) i * 240);
        EXPECT_TRUE (notes[i]->HasBeam());
    }
    // The last note ends at 320 + 160 = 480, so the group fills exactly one quarter.
    EXPECT_EQ ((int) notes[2]->GetEndClock(), 480);
    EXPECT_EQ (Items (0, BEAM_OBJ).size(), 1u);
}

TEST_F (RhythmTest, RebeamingATripletSettlesItsTupletAgainstTheNewBeam)
{
    gTupletInfo.changePlayback = 0;
    Eighths (0, { 0, 240, 480 });
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    auto tuplets = Items<CTuplet> (0, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 1u);
    ASSERT_FALSE (tuplets[0]->HasRepairMark());
    // Beaming again replaces the beam the tuplet was settled against, so the tuplet has to be
    // brought in line within the same call. The mark is checked before as well, to show that it
    // was clear to begin with.
    Bar (0)->AutoBeam (ProgramLayoutContext (score.get()), Notes (0)[0]->GetItemSV(), 0);
    tuplets = Items<CTuplet> (0, TUPLET_OBJ);
    ASSERT_EQ (tuplets.size(), 1u);
    EXPECT_FALSE (tuplets[0]->HasRepairMark()) << "the re-beam leaves no tuplet waiting for repair";
    EXPECT_EQ (Items (0, BEAM_OBJ).size(), 1u);
    for (CNote* n : Notes (0))
        EXPECT_TRUE (n->HasBeam() && n->HasTuplet());
}

// The counterpart of the test that keeps the playing: each note now sounds for its full share, 240
// x 2 / 3 = 160, and starts at its written clock without an offset.
TEST_F (RhythmTest, TripletWithChangedPlaybackPlaysEachNoteForItsShare)
{
    gTupletInfo.changePlayback = 1;
    Eighths (0, { 0, 240, 480 });
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    ASSERT_EQ (Notes (0).size(), 3u);
    for (CNote* n : Notes (0))
    {
        EXPECT_EQ (n->GetHead (0)->clocks, 160);
        EXPECT_EQ (n->GetHead (0)->offsetTime, 0);
    }
}

TEST_F (RhythmTest, TripletOnTheUpperStaffOfAPianoTrackUndoesAndReplacesTheOldOne)
{
    score->GetTrack (0)->m_trackType = 1; // two staves: the lower staff's pass finds nothing
    gTupletInfo.changePlayback = 0;
    Eighths (0, { 0, 240, 480 });
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    ASSERT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
    // The same notes are made a triplet a second time. The count of one shows that the old tuplet
    // was replaced and not nested or doubled.
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    EXPECT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
    ASSERT_EQ (Notes (0).size(), 3u);
    for (CNote* n : Notes (0))
        EXPECT_EQ (n->m_tupletTop, 3);
}

TEST_F (RhythmTest, FixedRatioCommands)
{
    struct Case
    {
        int id, count, top, bot;
    };
    // Each case uses as many sixteenths as the upper number of its ratio. With 9594, five of 120
    // clocks, 600 in all, go into the time of four, 480.
    const Case cases[] = { { 9594, 5, 5, 4 }, { 9595, 6, 6, 4 }, { 9596, 7, 7, 4 }, { 13577, 3, 3, 2 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.id);
        Make (4, 1);
        std::vector<int> clocks;
        for (int i = 0; i < c.count; ++i)
            clocks.push_back (i * 120);
        for (int k : clocks)
            NoteIn (0, 0, k, -6, 60, 5);
        SelectAllNotes (0);
        gDocManager.DoCommand (c.id, -1);
        const auto tuplets = Items<CTuplet> (0, TUPLET_OBJ);
        ASSERT_EQ (tuplets.size(), 1u);
        EXPECT_EQ (tuplets[0]->m_tupletTop, c.top);
        EXPECT_EQ (tuplets[0]->m_tupletBot, c.bot);
    }
}

TEST_F (RhythmTest, TupletDialogPresetsTheRatioAndCancelRunsNothing)
{
    for (int i = 0; i < 5; ++i)
        NoteIn (0, 0, i * 120, -6, 60, 5);
    SelectAllNotes (0);
    // The stored ratio starts at 3:2, unlike the 5:4 that five notes call for. That makes both the
    // preset in the dialog and the return to the old values after a cancel visible.
    gTupletInfo.tupletTop = 3;
    gTupletInfo.tupletBot = 2;
    const std::string before = Saved (*score);
    {
        // Answer 0 closes the dialog as cancelled; nothing may reach the undo list or the
        // document.
        CScopedModalScript cancel ([] (const TModalRequest&) { return TModalAnswer { 0, {} }; });
        gDocManager.DoCommand (9592, -1);
    }
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (gTupletInfo.tupletTop, 3);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
    {
        CScopedModalScript answer ([] (const TModalRequest& r)
        {
            EXPECT_EQ (r.title, "Set Tuplet");
            // The check runs inside the script, while the dialog is open, because that is when the
            // preset can be seen before the answer is used.
            EXPECT_EQ (gTupletInfo.tupletTop, 5); // five selected notes preset 5:4
            return TModalAnswer { 1, {} };
        });
        Run (9592, "Add Tuplet");
    }
    ASSERT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
    EXPECT_EQ (Items<CTuplet> (0, TUPLET_OBJ)[0]->m_tupletBot, 4);
}

TEST_F (RhythmTest, GraceNotesAreNoPartOfATuplet)
{
    Eighths (0, { 0, 240, 480 });
    // The grace note shares clock 240 with the second eighth and is selected too, so the command
    // has to skip it when it gathers the three notes.
    CNote* grace = NoteIn (0, 0, 240, -4, 64, 4);
    grace->SetValueFlag (CRawHead::kGrace, true);
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    for (CNote* n : Notes (0))
        EXPECT_EQ (n->HasTuplet(), ! n->IsGrace());
}

TEST_F (RhythmTest, EditTupletCopiesTheStyleToEveryTuplet)
{
    for (int bar : { 0, 1 })
    {
        Eighths (bar, { 0, 240, 480 });
        SelectAllNotes (bar);
    }
    // Both bars are selected by now, and one command makes a separate tuplet in each.
    gDocManager.DoCommand (9593, -1);
    ASSERT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
    ASSERT_EQ (Items (1, TUPLET_OBJ).size(), 1u);
    CTuplet* first = Items<CTuplet> (0, TUPLET_OBJ)[0];
    // The height is copied as a value, since the tuplet is looked up again after the edit.
    const int16_t height = Items<CTuplet> (1, TUPLET_OBJ)[0]->m_height;
    // The cursor names the tuplet to edit; the one in bar 1 can be reached only through the
    // apply-to-all setting.
    score->m_cursor.m_pItem = first;
    score->m_cursor.m_pTrkBar = Bar (0);
    CScopedModalScript answer ([] (const TModalRequest&) { return TModalAnswer { 1, {} }; });
    // The task is built by hand so that its fields can be changed between the dialog and Execute,
    // as a user would do in the dialog.
    auto* task = Task<CEditTupletTask> ("Edit Tuplet", 13073, 0);
    ASSERT_TRUE (task->DoDialog());
    task->m_tuplet.m_tupletFlags = CTuplet::kHasSlur | CTuplet::kShowSecond;
    task->m_tuplet.m_height = -300;
    task->m_bApplyToAll = true;
    task->Execute();
    // Marking the task undoable and adding it to the score is what lets the Undo below find it.
    task->SetUndoable (true);
    score->AddTask (task);
    for (int bar : { 0, 1 })
    {
        const CTuplet* t = Items<CTuplet> (bar, TUPLET_OBJ)[0];
        // The mask limits the comparison to the four lowest flag bits; other bits may differ
        // between the tuplets.
        EXPECT_EQ (t->m_tupletFlags & 15, CTuplet::kHasSlur | CTuplet::kShowSecond);
    }
    // The edited height of -300 must stay with the first tuplet.
    EXPECT_EQ (Items<CTuplet> (1, TUPLET_OBJ)[0]->m_height, height); // the style only
    CTaskRunner::Undo (*score);
    // The new style had no bracket, so finding one in bar 1 shows that undo reaches the tuplets
    // changed by apply-to-all too.
    EXPECT_TRUE (Items<CTuplet> (1, TUPLET_OBJ)[0]->Has (CTuplet::kHasBracket));
}

// The number of notes decides the form: a pair gets a beam flagged as tremolo, a lone note gets a
// mark on itself and no beam.
TEST_F (RhythmTest, TremoloBeamsTwoNotesAndMarksALoneOne)
{
    Eighths (0, { 0, 240 });
    SelectAllNotes (0);
    Run (9569, "Beam");
    const auto beams = Items<CBeam> (0, BEAM_OBJ);
    ASSERT_EQ (beams.size(), 1u);
    EXPECT_TRUE (beams[0]->Has (CBeam::kIsTremolo));
    // a single note takes a tremolo mark instead of a beam
    Select (NoteIn (0, 1, 0, -6, 60), 0, 1);
    Run (9570, "Beam");
    EXPECT_TRUE (Items (1, BEAM_OBJ).empty());
    ASSERT_EQ (Notes (1)[0]->GetNumMarks(), 1);
    EXPECT_EQ (Notes (1)[0]->GetMark (0)->type, 31 + 3);
}


TEST_F (RhythmTest, PlayedNotesBecomeTupletNotesOnTheUnitGrid)
{
    for (int clock : { 0, 250, 470 })
    {
        auto* raw = static_cast<CRawNote*> (Bar (0)->CreateItem (RAWNOTE_OBJ, clock));
        raw->IBarItem (0, clock, clock * 1024 / 1920);
        // Clears the note's own data but starts behind the common header, so the clock and voice
        // set just above survive. The value, head count and head fields must therefore be written
        // after this.
        std::memset (raw->Bytes() + kBarItemHeaderSize, 0, (size_t) (raw->GetLength() - kBarItemHeaderSize));
        raw->SetNoteIndex (4);
        raw->m_numParts = 1;
        raw->GetHead (0)->pitch = 60;
        raw->GetHead (0)->sPos = -6;
        raw->GetHead (0)->clocks = 200;
        Select (raw, 0, 0);
    }
    Run (9593, "Add Triplet");
    // The recorded items are replaced by written notes, not kept beside them.
    EXPECT_EQ (Items (0, RAWNOTE_OBJ).size(), 0u);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 3u);
    for (CNote* n : notes)
    {
        EXPECT_EQ (n->GetNoteIndex(), 4);
        EXPECT_EQ (n->m_tupletTop, 3);
    }
    // Played at 250, the note moves to the nearest place in the triplet grid of 0, 160 and 320.
    EXPECT_EQ (notes[1]->GetClock(), 160);
    EXPECT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
}

TEST_F (RhythmTest, TripletOfChordsKeepsEveryHead)
{
    for (int clock : { 0, 240, 480 })
        ChordIn (0, 0, clock, { { -6, 60 }, { -2, 67 } }, 4);
    SelectAllNotes (0);
    Run (9593, "Add Triplet");
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 3u);
    const int clocks[] = { 0, 160, 320 };
    for (size_t i = 0; i < 3; ++i)
    {
        // The change is made to whole chords: both heads stay on the note while it moves to its
        // new clock.
        EXPECT_EQ (notes[i]->GetNumParts(), 2);
        EXPECT_EQ (notes[i]->GetClock(), clocks[i]);
        EXPECT_TRUE (notes[i]->HasTuplet());
    }
    EXPECT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
}

TEST_F (RhythmTest, ATupletNoteTurnedRestKeepsItsTuplet)
{
    Eighths (0, { 0, 240, 480 });
    SelectAllNotes (0);
    gDocManager.DoCommand (9593, -1);
    ASSERT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
    Select (Notes (0)[1], 0, 0);
    Run (20579, "Convert to Rest");
    EXPECT_EQ (Notes (0).size(), 2u);
    ASSERT_EQ (Items (0, TUPLET_OBJ).size(), 1u);
    bool restInTuplet = false;
    // The bar may hold other rests, so it is enough that one stands at 160, the middle note's
    // place, and still carries the tuplet's 3.
    for (CRest* r : Rests (0))
        restInTuplet = restInTuplet || (r->GetClock() == 160 && r->m_tupletTop == 3);
    EXPECT_TRUE (restInTuplet);
    // Index 1 is now the former third note, which must not move into the gap left by the second.
    EXPECT_EQ (Notes (0)[1]->GetClock(), 320);
}

// The value, tremolo, grouping, voice and copy commands no other test runs: each is one undo step
// that undoes to the bytes before it and redoes to the edited ones.
TEST_F (RhythmTest, EveryOtherValueBeamVoiceAndCopyCommandIsOneUndoStep)
{
    // One command with its expected undo name and the preparation it needs. The closures work on
    // the current fixture, so they run after Make has built the score for their case.
    struct Case
    {
        int id;
        const char* undoName;
        std::function<void()> setUp;
    };
    auto halfNote = [this] { Select (NoteIn (0, 0, 0, -6, 60, 2), 0, 0); };
    auto twoEighths = [this] {
        Eighths (0, { 0, 240 });
        SelectAllNotes (0);
    };
    auto beamAlone = [this] {
        CBeam* beam = FourBeamed (0);
        ASSERT_NE (beam, nullptr);
        Select (beam, 0, 0);
    };
    auto quickCopy = [this] {
        Select (NoteIn (0, 0, 0, -6, 60, 1), 0, 0);
        score->SetCurrent (0, 0, 2, 0);
    };
    std::vector<Case> cases;
    for (int id : { 20481, 20482, 20485, 20486, 20487 })
        cases.push_back ({ id, "Change Note Value", halfNote });
    for (int id : { 9568, 9571 })
        cases.push_back ({ id, "Beam", twoEighths });
    // groups of 2 to 8 (a group of 1 is the beam as it stands)
    for (int id = 13076; id <= 13082; ++id)
        cases.push_back ({ id, "Beam", beamAlone });
    // These numbers also appear above with a half note selected. With a beam alone they must
    // register as a beam edit, so the expected undo name changes with the selection.
    for (int id : { 20482, 20485, 20486, 20487 })
        cases.push_back ({ id, "Beam", beamAlone });
    cases.push_back ({ 9687, "Set Voice", halfNote });
    cases.push_back ({ 8468, "Paste", quickCopy });
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " " << c.undoName);
        // A new score for each case keeps notes and undo steps of the previous command out of the
        // comparison.
        Make (4, 1);
        c.setUp();
        // the beam-group commands come through the Notes handler
        Run (c.id, c.undoName, -1, c.id >= 13075 && c.id <= 13082);
    }
}
