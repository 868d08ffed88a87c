/*
 * Rewrites the selected notes of a voice as a single chord with a mark, as merged or tied notes,
 * or at cue size, and checks both the new notation and what is played. Notes are put straight into
 * a bar with a played length set apart from their written value, then selected, and a command is
 * run on them by its number. The results are fetched again with Notes, Rests or Items, because a
 * command may replace the items. Playback is compared through the heads' clocks and offsets, or
 * through a whole exported MIDI file.
 */
#include "NoteTaskFixture.h"
#include "playback/ExportMidiFile.h"
#include "tasks/CNotateAsTask.h"
#include "tasks/CTaskFactory.h"

// "Notate As": the selected notes of a voice written another way, playing as before.
namespace
{
struct NotateAsTest : NoteTaskTest
{
    // The score is exported to a temporary file whose bytes are returned and which is deleted
    // again, so two calls around a command show whether playback changed.
    juce::MemoryBlock Midi()
    {
        const juce::File out = juce::File::createTempFile (".mid");
        EXPECT_TRUE (ExportMidiFile (score.get(), out));
        juce::MemoryBlock mb;
        out.loadFileAsData (mb);
        out.deleteFile();
        return mb;
    }
    // Single-head notes of one value on the clocks, C major upward from C, each playing `played`.
    std::vector<CNote*> Line (int bar, std::vector<int> clocks, int index, int played)
    {
        // Staff position and pitch advance together and start over after eight notes, so the ninth
        // note is C again.
        static const int pitches[] = { 60, 62, 64, 65, 67, 69, 71, 72 };
        int k = 0;
        for (int c : clocks)
        {
            CNote* n = NoteIn (0, bar, c, -6 + k % 8, pitches[k % 8], index);
            // The played length is independent of the written value: a quarter of 480 clocks can
            // play 400. This lets a test tell a change of notation from a change of sound.
            n->GetHead (0)->clocks = (uint16_t) played;
            n->GetHead (0)->onVelocity = 80;
            ++k;
        }
        // This returns the notes the bar now holds, including ones that were there before the
        // call.
        return Notes (bar);
    }
    // Where each head of the note plays (clock + offset) and for how long.
    static std::vector<std::pair<int, int>> Played (const CNote* n)
    {
        std::vector<std::pair<int, int>> out;
        for (int h = 0; h < n->m_numParts; ++h)
            out.push_back ({ n->GetClock() + n->GetHead (h)->offsetTime, n->GetHead (h)->clocks });
        // Heads are not stored in playing order, necessarily, so the pairs are sorted by start
        // before they are compared.
        std::sort (out.begin(), out.end());
        return out;
    }
};
} // namespace

TEST_F (NotateAsTest, ArpeggioMakesOneChordThatPlaysAsBefore)
{
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CNotateAsTask"));
    for (int id : { 9648, 9649, 9650, 9651, 9653, 9654, 9655, 9656 })
        EXPECT_EQ (gDocManager.GetMissingWork (id), juce::String()) << id;
    Line (0, { 0, 480, 960, 1440 }, 3, 400);
    RestIn (0, 1200, 4); // a rest between them goes
    SelectBars (0, 0, 0, 0);
    const juce::MemoryBlock before = Midi();
    Run (9648, "Notate As Arpeggio", -1, true);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    const CNote* chord = notes[0];
    EXPECT_EQ (chord->GetClock(), 0);
    EXPECT_EQ (chord->m_numParts, 4);
    // The chord stands at clock 0, so each head's offset alone must bring it back to the start of
    // the note it came from.
    EXPECT_EQ (Played (chord), (std::vector<std::pair<int, int>> { { 0, 400 }, { 480, 400 }, { 960, 400 }, { 1440, 400 } }));
    ASSERT_EQ (chord->GetNumMarks(), 1);
    EXPECT_EQ (chord->GetMark (0)->type, 31);
    EXPECT_TRUE (Rests (0).empty() || std::none_of (Rests (0).begin(), Rests (0).end(), [] (CRest* r) { return r->GetClock() == 1200; }));
    EXPECT_EQ (Midi(), before) << "the exported file plays the same notes";
}

TEST_F (NotateAsTest, TrillKeepsItsEndingAsGraceNotesAndStoresANoteLengthInAByte)
{
    // C D C D C D, then B C dipping below: a trill of six with a two-note ending
    Line (0, { 0, 120, 240, 360, 480, 600, 720, 840 }, 5, 120);
    auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 8u);
    // Line wrote a rising scale, so the pitches are changed here to alternate between 60 and 62;
    // the last two notes become the ending.
    for (size_t i = 0; i < 6; ++i)
        notes[i]->GetHead (0)->pitch = (uint8_t) (i % 2 == 0 ? 60 : 62);
    notes[6]->GetHead (0)->pitch = 59;
    notes[7]->GetHead (0)->pitch = 60;
    SelectAllNotes (0);
    Run (9651, "Notate As Trill", -1, true);
    notes = Notes (0);
    ASSERT_EQ (notes.size(), 3u);
    const CNote* trill = notes[0];
    EXPECT_EQ (trill->m_numParts, 6);
    int visible = 0;
    for (int h = 0; h < trill->m_numParts; ++h)
        visible += trill->GetHead (h)->IsHidden() ? 0 : 1;
    EXPECT_EQ (visible, 1) << "only the main head shows";
    ASSERT_EQ (trill->GetNumMarks(), 1);
    EXPECT_EQ (trill->GetMark (0)->type, 0);
    // Eight notes of 120 clocks end at 960, and six heads less two leave 4, which gives a note
    // length of 240.
    EXPECT_EQ (trill->GetMark (0)->trill.clocks, 960 / 4) << "the combined end over the trill's heads but two";
    for (const CNote* g : { notes[1], notes[2] })
    {
        EXPECT_TRUE (g->IsGrace());
        // Both grace notes are written at the trill's end, so only their offsets can keep their
        // old times. The first must still sound at 6 * 120 = 720.
        EXPECT_EQ (g->GetClock(), trill->GetClock() + (int) trill->GetDuration());
    }
    EXPECT_EQ (notes[1]->GetClock() + notes[1]->GetHead (0)->offsetTime, 720) << "still played where it was";

    // a trill note of 300 clocks does not fit the mark's byte: it is held at its largest
    ClearSelection();
    Line (1, { 0, 300 }, 4, 300);
    SelectAllNotes (1);
    Run (9651, "Notate As Trill", -1, true);
    ASSERT_EQ (Notes (1).size(), 1u);
    ASSERT_EQ (Notes (1)[0]->GetNumMarks(), 1);
    EXPECT_EQ (Notes (1)[0]->GetMark (0)->trill.clocks, 255) << "not 300's low byte (44)";
}

TEST_F (NotateAsTest, TwoTiedNotesSplitADottedQuarterByWhereItStarts)
{
    struct Case
    {
        int clock;
        int firstIndex, secondIndex, secondClock;
    };
    // A dotted quarter lasts 720 clocks. From 0 it splits into a quarter and an eighth, from 240
    // into an eighth and a quarter, so the second note starts on the beat at 480 in both cases.
    const Case cases[] = { { 0, 3, 4, 480 }, { 240, 4, 3, 480 } };
    RestIn (1, 0, 4); // the note at 240 follows an eighth rest
    for (int bar = 0; bar < 2; ++bar)
    {
        CNote* n = NoteIn (0, bar, cases[bar].clock, -6, 60, 3);
        n->SetNumDots (1);
        n->GetHead (0)->clocks = 700;
        SelectAllNotes (bar);
    }
    // Both bars were selected in the loop above, so one command splits both notes.
    Run (9656, "Notate As Tied Notes", -1, true);
    for (int bar = 0; bar < 2; ++bar)
    {
        const Case& c = cases[bar];
        SCOPED_TRACE (c.clock);
        const auto notes = Notes (bar);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (notes[0]->GetNoteIndex(), c.firstIndex);
        EXPECT_EQ (notes[1]->GetNoteIndex(), c.secondIndex);
        EXPECT_EQ (notes[0]->GetNumDots() + notes[1]->GetNumDots(), 0);
        EXPECT_EQ (notes[0]->GetClock(), c.clock);
        EXPECT_EQ (notes[1]->GetClock(), c.secondClock);
        // The first note plays its full written length, 480 or 240 clocks, and the second what is
        // left of the 700: 220 or 460.
        const int first = c.secondClock - c.clock;
        EXPECT_EQ (notes[0]->GetHead (0)->clocks, first);
        EXPECT_EQ (notes[1]->GetHead (0)->clocks, 700 - first) << "the two still play 700 clocks";
        EXPECT_EQ (notes[1]->GetHead (0)->offsetTime, 0);
        EXPECT_TRUE (notes[0]->GetHead (0)->Has (CHead::kTieOut));
        EXPECT_TRUE (notes[1]->GetHead (0)->Has (CHead::kTieIn));
        const auto ties = Items (bar, TIE_OBJ);
        ASSERT_EQ (ties.size(), 1u);
        // The tie has to start at the first note's slot and end at the second's, or it would be
        // drawn between the wrong places.
        EXPECT_EQ (ties[0]->GetSlot(), notes[0]->GetSlot());
        EXPECT_EQ (static_cast<CTie*> (ties[0])->m_endSlot, notes[1]->GetSlot());
    }
}

TEST_F (NotateAsTest, ReducedRestsAndSingleNoteJoinWhatFollows)
{
    // an eighth on a beat and the eighth rest after it: a quarter still playing an eighth
    Line (0, { 0 }, 4, 200);
    RestIn (0, 240, 4);
    // two tied quarters: one half playing both
    NoteIn (0, 1, 0, -6, 60, 3);
    NoteIn (0, 1, 480, -6, 60, 3);
    auto q = Notes (1);
    q[0]->GetHead (0)->clocks = q[1]->GetHead (0)->clocks = 450;
    TieIn (0, 1, q[0], 0, q[1]);
    // Only bar 0 is selected, so the tied quarters in bar 1 are left for the second command.
    SelectBars (0, 0, 0, 0);
    Run (9649, "Notate As Reduced Rests", -1, true);
    ASSERT_EQ (Notes (0).size(), 1u);
    EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), 3);
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->clocks, 200);
    EXPECT_TRUE (Rests (0).empty());

    ClearSelection();
    SelectBars (0, 1, 0, 1);
    Run (9655, "Notate As Single Note", -1, true);
    const auto half = Notes (1);
    ASSERT_EQ (half.size(), 1u);
    EXPECT_EQ (half[0]->GetNoteIndex(), 2);
    // The two quarters played 450 clocks each, so the half plays 900 and not its written 960.
    EXPECT_EQ (half[0]->GetHead (0)->clocks, 900) << "the two played lengths added";
    EXPECT_FALSE (half[0]->GetHead (0)->Has (CHead::kTieOut));
    EXPECT_TRUE (Items (1, TIE_OBJ).empty());
}

TEST_F (NotateAsTest, KindsNeedingTwoItemsLeaveOneAlone)
{
    NoteIn (0, 0, 0, -6, 60, 3)->GetHead (0)->clocks = 400;
    SelectAllNotes (0);
    // Numbers 9654 and 9656 are missing from the list because cue size and tied notes also work on
    // a single note.
    for (int id : { 9648, 9649, 9650, 9651, 9653, 9655 })
    {
        SCOPED_TRACE (id);
        gDocManager.DoNotesCommand (id, -1);
        ASSERT_EQ (Notes (0).size(), 1u);
        EXPECT_EQ (Notes (0)[0]->GetNumMarks(), 0);
        EXPECT_EQ (Notes (0)[0]->GetNoteIndex(), 3);
        EXPECT_EQ (Notes (0)[0]->GetHead (0)->clocks, 400);
        // The note is selected again for the next kind, whatever the command did to the selection.
        SelectAllNotes (0);
    }
}

TEST_F (NotateAsTest, ABigPassIsCollectedWhole)
{
    // more notes in one pass than a fixed list would hold
    std::vector<int> clocks;
    // The notes start 9 clocks apart and play 8, so they do not overlap. The last one starts at 9
    // * 199 = 1791, still within a measure of 1920 clocks.
    for (int i = 0; i < 200; ++i)
        clocks.push_back (9 * i);
    Line (0, clocks, 7, 8);
    ASSERT_EQ (Notes (0).size(), 200u);
    SelectAllNotes (0);
    Run (9648, "Notate As Arpeggio", -1, true);
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->m_numParts, 200);
    const auto played = Played (notes[0]);
    ASSERT_EQ (played.size(), 200u);
    EXPECT_EQ (played.back().first, 9 * 199);
}

TEST_F (NotateAsTest, AFailedInsertionUndoesTheTaskWithAMessage)
{
    Line (0, { 0, 480, 960, 1440 }, 3, 400);
    SelectAllNotes (0);
    const std::string before = Saved (*score);
    juce::String message;
    // The script keeps the text of the message box and answers it with a button, so the command
    // can return.
    CScopedModalScript answer ([&message] (const TModalRequest& r) {
        message = r.message;
        return TModalAnswer { r.Button (1), {} };
    });
    // With 0 the very first insertion fails. The setting is static, so it has to be put back to -1
    // after the command or later tasks would fail as well.
    CNotateAsTask::FailInsertAfter (0);
    gDocManager.DoNotesCommand (9648, -1);
    CNotateAsTask::FailInsertAfter (-1);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before)) << "nothing lost";
    // The failed task must not leave an undo step, as there is nothing to undo once the score is
    // restored.
    EXPECT_EQ (score->GetUndoCount(), 0);
    EXPECT_EQ (message, "Memory Error!");
    EXPECT_EQ (Notes (0).size(), 4u);
}

TEST_F (NotateAsTest, CueNotesMakeTheNotesCueSized)
{
    Line (0, { 0, 480 }, 3, 400);
    SelectAllNotes (0);
    Run (9654, "Notate As Cue", -1, true);
    for (CNote* n : Notes (0))
        EXPECT_TRUE (n->IsCue (score->m_engraver));
}

TEST_F (NotateAsTest, TurnShowsTheSecondNoteOfFourAndTheFirstOfFive)
{
    Line (0, { 0, 480, 960, 1440 }, 3, 400); // C D E F
    Line (1, { 0, 240, 480, 720, 960 }, 4, 200); // C D E F G
    // Both bars are selected for one command, and each must still get a chord of its own.
    SelectAllNotes (0);
    SelectAllNotes (1);
    Run (9653, "Notate As Turn", -1, true);
    for (auto [bar, shown] : { std::pair { 0, 62 }, std::pair { 1, 60 } })
    {
        SCOPED_TRACE (bar);
        const auto notes = Notes (bar);
        ASSERT_EQ (notes.size(), 1u);
        std::vector<int> visible;
        for (int h = 0; h < notes[0]->m_numParts; ++h)
            if (! notes[0]->GetHead (h)->IsHidden())
                visible.push_back (notes[0]->GetHead (h)->pitch);
        // Comparing the whole list checks two things at once: exactly one head is visible, and it
        // has the expected pitch, D (62) for four notes and C (60) for five.
        EXPECT_EQ (visible, std::vector<int> { shown });
        ASSERT_EQ (notes[0]->GetNumMarks(), 1);
        EXPECT_EQ (notes[0]->GetMark (0)->type, 6);
    }
}
