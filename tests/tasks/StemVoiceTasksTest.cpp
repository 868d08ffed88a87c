/*
 * Checks the commands that turn stems, add glissandi, make grace notes, move notes between voices
 * and set visibility, playback, colour and channel. A test writes notes at clock positions, with
 * 480 clocks to a quarter, selects notes or single heads, runs a command by number and reads the
 * measure again. Inserting an item can move the records already in a measure, so notes are looked
 * up anew instead of being kept across insertions. Where the whole document matters, the test
 * compares saved copies of the score taken before and after. Dialogs are answered by a scripted
 * reply that lives as long as its block.
 */
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <algorithm>
#include <array>
#include "NoteTaskFixture.h"
#include "app/TEngraverSettings.h"
#include "dialogs/CColorPicker.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CGlissando.h"
#include "items/TMark.h"
#include "score/CTrack.h"
#include "tasks/CFlipTask.h"
#include "tasks/CTaskRunner.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
struct StemVoiceTest : NoteTaskTest
{
    // The note value 1 is a whole note; elsewhere in these tests 2 is a half, 3 a quarter, 4 an
    // eighth and 6 a thirty-second.
    CNote* Whole (int bar, int clock, int sPos, int pitch, int voice = 0)
    {
        return NoteIn (0, bar, clock, sPos, pitch, 1, voice);
    }
    std::vector<CNote*> NotesOf (int bar, int voice)
    {
        // The pointers are good only until the next insertion or command, so callers ask again
        // each time.
        std::vector<CNote*> out;
        for (CNote* n : Notes (bar))
            if (n->GetVoice() == voice)
                out.push_back (n);
        return out;
    }
};
} // namespace

// ---- stems

TEST_F (StemVoiceTest, NormalizeChoosesTheStemByTheHeads)
{
    // A head is a pair of staff position and pitch, with position 0 on the middle line and
    // positive numbers above it. The head farthest from the middle decides: with -6 and 2 the
    // lower one wins, 6 against 2, and the stem goes up.
    struct Case
    {
        std::vector<std::pair<int, int>> heads;
        bool percussion, up;
    };
    const Case cases[] = {
        { { { 0, 71 } }, false, false },            // middle line: down
        { { { -1, 69 } }, false, true },            // below it: up
        { { { 3, 76 } }, false, false },
        { { { -6, 60 }, { 2, 74 } }, false, true }, // the bottom head lies farther out
        { { { -2, 67 }, { 2, 74 } }, false, false },// as far: down
        { { { 0, 38 } }, true, true },              // percussion on the middle line: up
        { { { -1, 36 } }, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.heads.size() * 100 + c.heads[0].first);
        Make (4, 1);
        score->GetTrack (0)->m_trackType = c.percussion ? 3 : 0;
        CNote* n = ChordIn (0, 0, 0, c.heads);
        // The stem starts on the wrong side, so a command that did nothing would fail every case.
        n->SetStemUp (! c.up);
        Select (n, 0, 0);
        Run (9621, "Flip Direction");
        EXPECT_EQ (Notes (0)[0]->StemIsUp(), c.up);
    }
}

TEST_F (StemVoiceTest, StemCommandsAndDirection)
{
    // three quarters: C4 below the middle line, B4 on it, A5 above it
    struct Case
    {
        // The starting directions are mixed so that commands which set, turn or recompute a stem
        // give different results. Normalize, for example, ignores them and goes by positions -6, 0
        // and 5: up, down, down.
        int cmd;
        std::array<bool, 3> before, after;
    };
    const Case cases[] = {
        { 9616, { false, true, false }, { true, true, true } },   // Stem Up
        { 9617, { true, true, false }, { false, false, false } }, // Stem Down
        { 9600, { true, true, false }, { false, false, true } },  // Direction: each note turns
        { 9621, { false, true, true }, { true, false, false } },  // Normalize: by the heads
        { 9604, { true, false, true }, { true, false, true } },   // Articulations: stems stay
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.cmd);
        Make (4, 1);
        const int sPos[3] = { -6, 0, 5 }, pitch[3] = { 60, 71, 81 };
        for (int i = 0; i < 3; ++i)
            NoteIn (0, 0, i * 480, sPos[i], pitch[i])->SetStemUp (c.before[(size_t) i]);
        if (c.cmd == 9604)
        {
            // A mark is a record of varying length, so it is built in a zeroed, aligned buffer of
            // the largest size and then copied into the note by AddMark. The note gets one here
            // because this command needs a mark to turn.
            alignas (8) uint8_t scratch[TMark::kMaxLength] {};
            auto* mark = reinterpret_cast<TMark*> (scratch);
            Notes (0)[0]->InitMark (ChainOf (*Bar (0)).track, mark, 1, 0);
            ASSERT_NE (Notes (0)[0]->AddMark (*Bar (0), mark), nullptr);
        }
        SelectAllNotes (0);
        Run (c.cmd, "Flip Direction");
        // The notes are fetched after the command, as adding the mark or running the command may
        // have moved them.
        const std::vector<CNote*> notes = Notes (0);
        ASSERT_EQ (notes.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (notes[i]->StemIsUp(), c.after[i]) << "note " << i;
            EXPECT_TRUE (notes[i]->IsSelected()) << "the stem commands keep the selection";
        }
        if (c.cmd == 9604)
        {
            EXPECT_TRUE (notes[0]->GetMark (0)->IsFlipped());
        }
    }
}

TEST_F (StemVoiceTest, StemDownTakesTheBeamBelowItsNotes)
{
    Eighths (0, { 0, 240 });
    // The stems go up before beaming, so the beam starts above its notes; the later assertion
    // confirms this, since otherwise the final check could pass without the beam having moved.
    for (CNote* n : Notes (0))
        n->SetStemUp (true);
    Bar (0)->AutoBeam (LayoutContextOf (Bar (0)->m_pScore, gArtist, {}), { 0, 0 }, 0);
    ASSERT_EQ (Items<CBeam> (0, BEAM_OBJ).size(), 1u);
    const CBeam* beam = Items<CBeam> (0, BEAM_OBJ)[0];
    const TItemPlace at = PlaceOf (ChainOf (*Bar (0)), nullptr);
    ASSERT_GT (beam->GetSPos (at), Notes (0)[0]->GetSPos (at));
    SelectAllNotes (0);
    Run (9617, "Flip Direction");
    beam = Items<CBeam> (0, BEAM_OBJ)[0];
    for (CNote* n : Notes (0))
        EXPECT_FALSE (n->StemIsUp());
    // Both ends are compared with their own note, because a beam whose start alone moved would
    // cross the notes.
    EXPECT_LT (beam->GetSPos (at), Notes (0)[0]->GetSPos (at));
    EXPECT_LT (beam->GetEndSPos(), Notes (0)[1]->GetSPos (at));
}

TEST_F (StemVoiceTest, DirectionFlipsATieOnceWhenItsNoteIsSelectedToo)
{
    // the tie follows its note's stem; selecting the tie as well must not turn it back
    auto flipped = [this] (bool withTie) {
        // Builds the same tied pair from nothing on each call, so the two saved texts can differ
        // only through the extra selection of the tie.
        Make (4, 1);
        NoteIn (0, 0, 0, -6, 60, 2);
        NoteIn (0, 0, 960, -6, 60, 2); // moves the first note's record
        TieIn (0, 0, Notes (0)[0], 0, Notes (0)[1]);
        Notes (0)[0]->SetStemUp (true);
        Select (Notes (0)[0], 0, 0);
        if (withTie)
            Select (Items (0, TIE_OBJ)[0], 0, 0);
        Run (9600, "Flip Direction");
        // The selection differs between the two runs by design and is dropped so that it cannot
        // show up in the comparison.
        ClearSelection();
        return Saved (*score);
    };
    const std::string noteOnly = flipped (false);
    EXPECT_TRUE (TaskCheck::SameDocument (flipped (true), noteOnly));
}

TEST_F (StemVoiceTest, DirectionOnASelectedBeamFlipsItsNotes)
{
    Eighths (0, { 0, 240 });
    for (CNote* n : Notes (0))
        n->SetStemUp (true);
    Bar (0)->AutoBeam (LayoutContextOf (Bar (0)->m_pScore, gArtist, {}), { 0, 0 }, 0);
    ASSERT_EQ (Items (0, BEAM_OBJ).size(), 1u);
    for (CNote* n : Notes (0))
        ASSERT_TRUE (n->HasBeam());
    // The direction is read after beaming instead of being taken as up, because the beam may have
    // settled the stems itself.
    const bool wasUp = Notes (0)[0]->StemIsUp();
    Select (Items (0, BEAM_OBJ)[0], 0, 0);
    Run (9600, "Flip Direction");
    EXPECT_NE (Notes (0)[0]->StemIsUp(), wasUp);
}

TEST_F (StemVoiceTest, ArticulationsMoveEachMarkToTheOtherSide)
{
    CNote* plain = NoteIn (0, 0, 0, -6, 60);
    Select (plain, 0, 0);
    // The copy is taken after selecting, so the comparison covers the command alone.
    const std::string before = Saved (*score);
    gDocManager.DoCommand (9604, -1);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)); // nothing to flip

    CNote* marked = NoteIn (0, 1, 0, -6, 60);
    alignas (8) uint8_t scratch[TMark::kMaxLength] {};
    auto* mark = reinterpret_cast<TMark*> (scratch);
    marked->InitMark (ChainOf (*Bar (1)).track, mark, 1, 0);
    ASSERT_NE (marked->AddMark (*Bar (1), mark), nullptr);
    // The note is looked up again because AddMark makes the record longer and may leave the old
    // pointer behind.
    Select (Notes (1)[0], 0, 1);
    Run (9604, "Flip Direction");
    ASSERT_NE (Notes (1)[0]->GetMark (0), nullptr);
    EXPECT_TRUE (Notes (1)[0]->GetMark (0)->IsFlipped());
}

TEST_F (StemVoiceTest, SetVoiceStemsPointsOneVoice)
{
    // Both voices start opposite to the direction asked for, so each call has to change its own
    // voice, and the second call must leave the first voice as it was set.
    NoteIn (0, 0, 0, 4, 76, 3, 0)->SetStemUp (false);
    NoteIn (0, 0, 0, -6, 60, 3, 1)->SetStemUp (true);
    SetVoiceStems (Bar (0), 0, true);
    SetVoiceStems (Bar (0), 1, false);
    EXPECT_TRUE (NotesOf (0, 0)[0]->StemIsUp());
    EXPECT_FALSE (NotesOf (0, 1)[0]->StemIsUp());
}

TEST_F (StemVoiceTest, FlipInALinkedPartIsUndoneOnTheMainScore)
{
    auto main = MakeScore (1, 4);
    main->Renumber (false);
    main->Recalc (ProgramLayoutContext (main.get()));
    AddLayoutNote (main->GetTrkBar (0, 0), 0, 0, 0, -6, 60);
    // From here the fixture's score acts as a part of the main score. The edit lands in the part,
    // but its undo step is counted on the main score: 0 here against 1 there.
    score->m_pMainScore = main.get();
    CNote* n = NoteIn (0, 0, 0, -6, 60);
    n->SetStemUp (false);
    Select (n, 0, 0);
    const std::string mainBefore = Saved (*main);
    gDocManager.DoCommand (9616, -1);
    EXPECT_TRUE (Notes (0)[0]->StemIsUp());
    EXPECT_EQ (score->GetUndoCount(), 0);
    ASSERT_EQ (main->GetUndoCount(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*main), "Undo Flip Direction");
    // Undo must bring back the main score as it was when the command ran, so this later change has
    // to vanish with it.
    main->GetTrkBar (0, 0)->GetFirstItem()->m_color = 3; // as if the part's edit reached it
    CTaskRunner::Undo (*main);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*main), mainBefore));
    // The main score is local to the test and dies before the fixture's score, so the link is cut
    // to keep it from pointing at freed memory.
    score->m_pMainScore = nullptr;
}

// ---- glissandi

TEST_F (StemVoiceTest, GlissandoFromOneNoteRunsToTheNextOfItsVoice)
{
    NoteIn (0, 0, 0, -6, 60);
    NoteIn (0, 0, 480, -2, 67);
    // Just head 0 of the first note is selected; the command has to find the note at 480 by
    // itself.
    Select (Notes (0)[0], 0, 0, 0);
    Run (9591, "Add Glissando");
    const auto glisses = Items<CGlissando> (0, GLISSANDO_OBJ);
    ASSERT_EQ (glisses.size(), 1u);
    const CGlissando* g = glisses[0];
    EXPECT_TRUE (g->IsWavy());
    EXPECT_EQ (g->GetSPos (PlaceOf (ChainOf (*Bar (0)), nullptr)), -6);
    EXPECT_EQ (g->GetEndSPos(), -2);
    EXPECT_EQ (g->GetEndSlot(), Notes (0)[1]->GetSlot());
    EXPECT_EQ (g->GetEndBar(), 0);
    EXPECT_EQ (g->GetText(), "gliss.");
    // The link is recorded at both ends, as outgoing on the starting head and incoming on the head
    // it reaches.
    EXPECT_TRUE (Notes (0)[0]->GetHead (0)->Has (CHead::kGlissOut));
    EXPECT_TRUE (Notes (0)[1]->GetHead (0)->Has (CHead::kGlissIn));
}

TEST_F (StemVoiceTest, GlissandoAcrossMeasuresAndWithoutAPartner)
{
    CNote* last = NoteIn (0, 2, 0, -2, 67);
    CNote* first = NoteIn (0, 0, 0, -6, 60);
    Select (last, 0, 2, 0);
    Select (first, 0, 0, 0);
    Run (9590, "Add Glissando");
    // Two selected notes give one glissando, not two: it is kept in the measure where it starts,
    // and the later note has no successor in its voice.
    ASSERT_EQ (Items (0, GLISSANDO_OBJ).size(), 1u);
    EXPECT_EQ (Items (0, GLISSANDO_OBJ)[0]->GetEndBar(), 2);
    // a lone last note of its voice has nothing to run to
    Make (4, 1);
    Select (NoteIn (0, 3, 0, -6, 60), 0, 3, 0);
    gDocManager.DoCommand (9590, -1);
    EXPECT_TRUE (Items (3, GLISSANDO_OBJ).empty());
}

// ---- grace notes

TEST_F (StemVoiceTest, GraceNoteAfterALegatoQuarterLengthensIt)
{
    // Sounding for the full 480 clocks makes the quarter reach the eighth without a gap. It then
    // takes over the eighth's 240 clocks, 480 + 240 = 720, which is a quarter with one dot.
    NoteIn (0, 0, 0, -6, 60)->GetHead (0)->clocks = 480;
    CNote* eighth = NoteIn (0, 0, 480, -5, 62, 4);
    Select (eighth, 0, 0);
    Run (9657, "Make Grace Note");
    std::vector<CNote*> plain, grace;
    for (CNote* n : Notes (0))
        (n->IsGrace() ? grace : plain).push_back (n);
    ASSERT_EQ (plain.size(), 1u);
    ASSERT_EQ (grace.size(), 1u);
    EXPECT_EQ (plain[0]->GetNoteIndex(), 3);
    EXPECT_EQ (plain[0]->GetNumDots(), 1);
    EXPECT_EQ (grace[0]->GetNoteIndex(), 4);
    EXPECT_EQ (grace[0]->GetHead (0)->pitch, 62);
    EXPECT_EQ (grace[0]->GetScalePct(), score->m_engraver.gracePct);
    // The slash is shown unless this bit is set, so a clear bit means the slashed kind of grace
    // note.
    EXPECT_FALSE (grace[0]->m_shapeByte & CRawNote::kHideSlash);
    // it still sounds where the eighth did
    EXPECT_EQ (grace[0]->GetClock() + grace[0]->GetHead (0)->offsetTime, 480);
}

TEST_F (StemVoiceTest, GraceNoteAfterADetachedNoteLeavesARest)
{
    // Ending at 400 leaves 80 silent clocks before the eighth, so the note counts as detached: it
    // keeps its length and a rest fills the place at 480.
    NoteIn (0, 0, 0, -6, 60)->GetHead (0)->clocks = 400;
    Select (NoteIn (0, 0, 480, -5, 62, 4), 0, 0);
    Run (9658, "Make Grace Note");
    bool restAt480 = false;
    for (CRest* r : Rests (0))
        restAt480 = restAt480 || r->GetClock() == 480;
    EXPECT_TRUE (restAt480);
    int graces = 0;
    for (CNote* n : Notes (0))
        if (n->IsGrace())
        {
            ++graces;
            EXPECT_TRUE (n->m_shapeByte & CRawNote::kHideSlash); // an appoggiatura
        }
    EXPECT_EQ (graces, 1);
}

TEST_F (StemVoiceTest, GraceNotesFromTwoHeadsOfAChord)
{
    CNote* chord = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    // Heads 1 and 2 are chosen and head 0 is not, so the three heads split into one plain note of
    // one head and one grace chord of two.
    Select (chord, 0, 0, 1);
    Select (Notes (0)[0], 0, 0, 2);
    Run (9657, "Make Grace Note");
    std::vector<CNote*> plain, grace;
    for (CNote* n : Notes (0))
        (n->IsGrace() ? grace : plain).push_back (n);
    ASSERT_EQ (plain.size(), 1u);
    ASSERT_EQ (grace.size(), 1u);
    EXPECT_EQ (plain[0]->GetNumParts(), 1);
    EXPECT_EQ (plain[0]->GetHead (0)->pitch, 60);
    EXPECT_EQ (grace[0]->GetNumParts(), 2);
}

TEST_F (StemVoiceTest, GraceNotesInTwoMeasuresAppearOnceEach)
{
    for (int bar : { 0, 1 })
    {
        NoteIn (0, bar, 0, -6, 60)->GetHead (0)->clocks = 480;
        Select (NoteIn (0, bar, 480, -5, 62, 4), 0, bar);
    }
    Run (9657, "Make Grace Note");
    for (int bar : { 0, 1 })
    {
        int graces = 0;
        for (CNote* n : Notes (bar))
            graces += n->IsGrace() ? 1 : 0;
        // Exactly one is required, as a command that went over the same measure twice would leave
        // two.
        EXPECT_EQ (graces, 1) << "measure " << bar;
    }
}

// ---- voices

TEST_F (StemVoiceTest, VoiceTwoTakesAWholeNoteInPlaceOfItsRest)
{
    Select (Whole (0, 0, -6, 60), 0, 0);
    // The second voice is already full with a whole rest, which has to go when the whole note
    // arrives.
    RestIn (0, 0, 1, 1);
    Run (9681, "Set Voice");
    EXPECT_TRUE (NotesOf (0, 0).empty());
    ASSERT_EQ (NotesOf (0, 1).size(), 1u);
    EXPECT_EQ (NotesOf (0, 1)[0]->GetHead (0)->pitch, 60);
    EXPECT_TRUE (Rests (0, 1).empty());
    ASSERT_EQ (Rests (0, 0).size(), 1u); // voice 0's gap is filled by a whole-measure rest
    EXPECT_EQ (Rests (0, 0)[0]->GetNoteIndex(), 1);
}

TEST_F (StemVoiceTest, HeadsJoinTheTargetVoicesNoteAndChordsKeepTheirMarks)
{
    CNote* chord = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } }, 1);
    alignas (8) uint8_t scratch[TMark::kMaxLength] {};
    auto* mark = reinterpret_cast<TMark*> (scratch);
    chord->InitMark (ChainOf (*Bar (0)).track, mark, 1, 0);
    // AddMark hands back the note at its possibly new place, and null if the mark could not be
    // added.
    chord = static_cast<CNote*> (chord->AddMark (*Bar (0), mark));
    ASSERT_NE (chord, nullptr);
    Whole (0, 0, 2, 74, 1);
    // Moving one of three heads leaves 3 - 1 = 2 in the first voice and makes 1 + 1 = 2 in the
    // second. The mark belongs to the chord and must not travel with a single head.
    Select (NotesOf (0, 0)[0], 0, 0, 2);
    Run (9681, "Set Voice");
    ASSERT_EQ (NotesOf (0, 0).size(), 1u);
    EXPECT_EQ (NotesOf (0, 0)[0]->GetNumParts(), 2);
    EXPECT_EQ (NotesOf (0, 0)[0]->GetNumMarks(), 1);
    ASSERT_EQ (NotesOf (0, 1).size(), 1u);
    EXPECT_EQ (NotesOf (0, 1)[0]->GetNumParts(), 2); // joined as a chord
    EXPECT_EQ (NotesOf (0, 1)[0]->GetNumMarks(), 0);
}

TEST_F (StemVoiceTest, VoiceCommandLeavesNotesAlreadyThereAndOverlappingOnes)
{
    Select (NoteIn (0, 0, 0, -6, 60, 3, 1), 0, 0);
    score->m_cursor.m_bAllVoices = 1;
    const std::string before = Saved (*score);
    gDocManager.DoCommand (9681, -1);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
    // an eighth overlapped by a half note of its own voice stays
    Make (4, 1);
    // The half note lasts until 960 and so covers the eighth at 480.
    NoteIn (0, 0, 0, -6, 60, 2);
    Select (NoteIn (0, 0, 480, -4, 64, 4), 0, 0);
    gDocManager.DoCommand (9681, -1);
    EXPECT_EQ (NotesOf (0, 0).size(), 2u);
}

TEST_F (StemVoiceTest, AMeasureOfLargeChordsMovesWhole)
{
    // 32 thirty-seconds of 16 heads: the moved copies take more than 9,000 bytes
    std::vector<std::pair<int, int>> heads;
    for (int i = 0; i < 16; ++i)
        heads.emplace_back (-8 + i, 55 + i);
    // At 60 clocks each, 32 chords fill exactly one measure of 1920 clocks.
    for (int k = 0; k < 32; ++k)
        ChordIn (0, 0, k * 60, heads, 6);
    SelectAllNotes (0);
    Run (9681, "Set Voice");
    const std::vector<CNote*> moved = NotesOf (0, 1);
    ASSERT_EQ (moved.size(), 32u);
    for (size_t k = 0; k < moved.size(); ++k)
    {
        EXPECT_EQ (moved[k]->GetClock(), (int) k * 60);
        ASSERT_EQ (moved[k]->GetNumParts(), 16);
        std::vector<int> pitches;
        for (int p = 0; p < 16; ++p)
            pitches.push_back (moved[k]->GetHead (p)->pitch);
        // The order of heads in a chord is not assumed. After sorting, the ends must be 55 and 55
        // + 15 = 70.
        std::sort (pitches.begin(), pitches.end());
        EXPECT_EQ (pitches.front(), 55);
        EXPECT_EQ (pitches.back(), 70);
    }
    EXPECT_TRUE (NotesOf (0, 0).empty());
}

TEST_F (StemVoiceTest, MovedNotesTakeTheirTiesAlong)
{
    CNote* a = Whole (0, 0, -6, 60);
    CNote* b = Whole (1, 0, -6, 60);
    TieIn (0, 0, a, 1, b);
    Select (Notes (0)[0], 0, 0);
    Run (9681, "Set Voice");
    EXPECT_EQ (Items (0, TIE_OBJ)[0]->GetVoice(), 1);
    // Only the first note was selected, so finding its partner in the next measure in the new
    // voice shows that the tie was followed.
    ASSERT_EQ (NotesOf (1, 1).size(), 1u); // the tied partner went along
}

// ---- visibility, playback, colour, channel

TEST_F (StemVoiceTest, MakeInvisibleHidesHeadsBeforeTheNote)
{
    CNote* chord = ChordIn (0, 0, 0, { { -6, 60 }, { -2, 67 } });
    Select (chord, 0, 0, 0);
    Run (8545, "Make Invisible");
    CNote* n = Notes (0)[0];
    int hidden = 0;
    for (int p = 0; p < 2; ++p)
        hidden += n->GetHead (p)->IsHidden() ? 1 : 0;
    // Counting the hidden heads avoids relying on which index the selected one has after the
    // command.
    EXPECT_EQ (hidden, 1);
    EXPECT_FALSE (n->IsHidden());
    // Selecting what is still visible and hiding it leaves no visible head, and that is the point
    // at which the note itself becomes hidden.
    for (int p = 0; p < 2; ++p)
        if (! n->GetHead (p)->IsHidden())
            Select (n, 0, 0, p);
    Run (8545, "Make Invisible");
    EXPECT_TRUE (Notes (0)[0]->IsHidden());
    RestIn (1, 0, 1);
    Select (Rests (1)[0], 0, 1);
    Run (8545, "Make Invisible");
    EXPECT_TRUE (Rests (1)[0]->IsHidden());
    Select (Rests (1)[0], 0, 1);
    Run (8544, "Make Visible");
    EXPECT_FALSE (Rests (1)[0]->IsHidden());
}

TEST_F (StemVoiceTest, PlaybackSwitchesNameTheirUndoSteps)
{
    Select (NoteIn (0, 0, 0, -6, 60), 0, 0);
    RestIn (0, 480, 3);
    Select (Rests (0)[0], 0, 0);
    Run (8560, "Disable Playback");
    EXPECT_TRUE (Notes (0)[0]->IsMute());
    EXPECT_TRUE (Rests (0)[0]->IsMute());
    // The note alone is selected again here, so the enabling command is checked on the note and
    // not on the rest.
    Select (Notes (0)[0], 0, 0);
    Run (8561, "Enable Playback");
    EXPECT_FALSE (Notes (0)[0]->IsMute());
}

TEST_F (StemVoiceTest, SetColorStoresTheSwatchAndCancelLeavesNoStep)
{
    Select (NoteIn (0, 0, 0, -6, 60), 0, 0);
    Select (NoteIn (0, 1, 0, -6, 60), 0, 1);
    {
        // The block ends the cancelling script before the next one is installed.
        CScopedModalScript cancel ([] (const TModalRequest&) { return TModalAnswer { 0, {} }; });
        gDocManager.DoCommand (8546, -1);
    }
    EXPECT_EQ (score->GetUndoCount(), 0);
    // The reply runs inside the command. If the dialog never opened, the title check in it would
    // never run either, so this value records that it did.
    int offered = -1;
    {
        CScopedModalScript answer ([&offered] (const TModalRequest& r)
        {
            EXPECT_EQ (r.title, "Set Color");
            offered = 0;
            // An answer is the swatch index plus one, which leaves 0 free for cancel; the same
            // number is what the items store as their colour.
            return TModalAnswer { 5, {} }; // swatch 4
        });
        Run (8546, "Set Color");
    }
    EXPECT_EQ (offered, 0);
    for (int bar : { 0, 1 })
    {
        EXPECT_EQ (Notes (bar)[0]->m_color, 5);
        EXPECT_TRUE (Notes (bar)[0]->IsSelected()); // the selection survives
    }
}

TEST_F (StemVoiceTest, SetColorOpensThePickerOnTheSelectedItemsOwnSwatch)
{
    CNote* n = NoteIn (0, 0, 0, -6, 60);
    n->m_color = 5; // swatch 4
    Select (n, 0, 0);
    int highlighted = -1;
    {
        CScopedModalScript answer ([&highlighted] (const TModalRequest& r)
        {
            // The picker counts swatches from 0 while the item stores them from 1, so a stored 5
            // must show as 4.
            if (auto* picker = dynamic_cast<CColorPicker*> (r.component))
                highlighted = picker->m_colour;
            return TModalAnswer { 0, {} };
        });
        gDocManager.DoCommand (8546, -1);
    }
    EXPECT_EQ (highlighted, 4);
}

TEST_F (StemVoiceTest, PlaybackChannelOfTheSelectedHeads)
{
    CNote* chord = ChordIn (0, 0, 0, { { -6, 60 }, { -2, 67 } });
    chord->GetHead (0)->channel = 7;
    chord->GetHead (1)->channel = 7;
    Select (chord, 0, 0, 1);
    Run (9712, "Set playback channel");
    CNote* n = Notes (0)[0];
    // The sum holds whichever head was selected: one keeps 7 and the other gets 16. The command
    // numbers run with the channel, 9712 - 9696 = 16.
    EXPECT_EQ (n->GetHead (0)->channel + n->GetHead (1)->channel, 7 + 16);
    Select (n, 0, 0);
    Run (9696, "Set playback channel");
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->channel, 0);
    EXPECT_EQ (Notes (0)[0]->GetHead (1)->channel, 0);
}

TEST_F (StemVoiceTest, AppoggiaturaTakesItsTimeFromTheNotesAfterIt)
{
    // The lengths are chosen to meet both outcomes: 900 can give up the appoggiatura's 240 and
    // keeps 660, whereas 100 is shorter than 240 and stops at a floor of 15.
    NoteIn (0, 0, 0, -6, 60)->GetHead (0)->clocks = 400;
    NoteIn (0, 0, 480, -5, 62, 4)->GetHead (0)->clocks = 240;
    NoteIn (0, 0, 720, -4, 64, 4)->GetHead (0)->clocks = 100;
    NoteIn (0, 0, 960, -3, 65, 2)->GetHead (0)->clocks = 900;
    Select (Notes (0)[1], 0, 0);
    Run (9658, "Make Grace Note");
    std::vector<CNote*> later;
    for (CNote* x : Notes (0))
        if (! x->IsGrace() && x->GetHead (0)->pitch >= 64)
            later.push_back (x);
    ASSERT_EQ (later.size(), 2u);
    // each later head loses the appoggiatura's played length and starts its value later
    EXPECT_EQ (later[0]->GetHead (0)->clocks, 15);
    EXPECT_EQ (later[0]->GetHead (0)->offsetTime, 240);
    EXPECT_EQ (later[1]->GetHead (0)->clocks, 660);
    EXPECT_EQ (later[1]->GetHead (0)->offsetTime, 240);
}
