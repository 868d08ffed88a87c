#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/TNoteEvents.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TScoreCursor.h"
#include "tasks/CScoreTask.h"
#include "tasks/CTaskRunner.h"

namespace
{
// Step entry at the shown score's cursor: quarter notes (tool 3) with automatic rests and beams.
class StepEntry : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        m_tool = gTool;
        gTool = 3;
        gToolState.m_dots = gToolState.m_tupletTop = gToolState.m_tupletBottom = 0;
        gPrefs.m_bAutoRests = 1;
        gPrefs.m_bAutoBeam = 1;
        gPrefs.m_bLeaveHilighted = 0;
    }
    void TearDown() override
    {
        gTool = m_tool;
        DocManagerTest::TearDown();
    }

    CScore* Open (int tracks, int bars)
    {
        EXPECT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Entry.kstx", tracks, bars), false));
        return gActiveScore;
    }

    // Cursor at clock of a bar of track 0 (the slot of that clock).
    static void Place (CScore* s, int bar, int clock, int row = 0)
    {
        s->SetCurrent (0, row, bar, -1);
        TScoreCursor* c = s->ValidateCurrent();
        c->m_voice = 0;
        c->m_slot = s->GetBar (bar)->ClockToSlot (clock, false);
        c->m_clock = clock;
    }

    static TNoteEvents Keys (std::initializer_list<std::pair<int, int>> keysAndRows)
    {
        TNoteEvents ev;
        for (auto [key, row] : keysAndRows)
            ev.events[ev.count++] = TChordNote { 0x90, (uint8_t) key, 100, 64, (uint8_t) row };
        return ev;
    }

    static std::vector<CNote*> NotesOf (CScore* s, int bar, int track = 0)
    {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (track, bar)->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    }

    int m_tool = 0;
};
} // namespace

TEST_F (StepEntry, QuarterAtTheLastBeatAndAHalfTiesIntoTheNextBar)
{
    CScore* s = Open (1, 4);
    // a dotted half and a dotted eighth bring the cursor to clock 1800
    Place (s, 0, 0);
    gTool = 2;
    gToolState.m_dots = 1;
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 60, 0 } }), true, false));
    gTool = 4;
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 62, 0 } }), true, false));
    gTool = 3;
    gToolState.m_dots = 0;
    ASSERT_EQ (s->GetCursor().m_clock, 1800.0);
    ASSERT_EQ (s->GetTrkBar (0, 0)->SlotToClock ({ 0, 0 }, s->GetCursor().m_slot, true), 1800);
    const juce::String before = XmlOf (s);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 67, 0 } }), true, false));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Note");

    auto notes = NotesOf (s, 0);
    ASSERT_EQ (notes.size(), 3u);
    CNote* tied = notes[2];
    EXPECT_EQ (tied->GetClock(), 1800);
    EXPECT_TRUE (tied->GetHead (0)->Has (CHead::kTieOut));
    auto second = NotesOf (s, 1);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0]->GetClock(), 0);
    EXPECT_TRUE (second[0]->GetHead (0)->Has (CHead::kTieIn));
    EXPECT_EQ (tied->GetDuration() + second[0]->GetDuration(), 480.0);
    const TScoreCursor& c = s->GetCursor();
    EXPECT_EQ (c.m_bar, 1);
    EXPECT_EQ (c.m_clock, 360.0);

    gDocManager.DoEditCommand (8448, -1);
    EXPECT_EQ (XmlOf (s), before);
}

TEST_F (StepEntry, EntryAtTheEndOfTheLastBarAppendsAMeasure)
{
    CScore* s = Open (2, 2);
    Place (s, 1, 1440);
    const juce::String before = XmlOf (s);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 72, 0 } }), true, false));
    EXPECT_EQ (s->GetNumBars(), 3);
    EXPECT_EQ (s->GetCursor().m_bar, 2);
    EXPECT_EQ (s->GetCursor().m_clock, 0.0);
    ASSERT_EQ (NotesOf (s, 1).size(), 1u);
    EXPECT_EQ (NotesOf (s, 1)[0]->GetClock(), 1440);
    gDocManager.DoEditCommand (8448, -1);
    EXPECT_EQ (s->GetNumBars(), 2);
    const juce::String after = XmlOf (s);
    EXPECT_TRUE (after == before);
    if (after != before)
    {
        juce::File ("/tmp/entry-before.xml").replaceWithText (before);
        juce::File ("/tmp/entry-after.xml").replaceWithText (after);
    }
}

TEST_F (StepEntry, ChordOnTwoRowsWritesANoteOnEachStaff)
{
    CScore* s = Open (1, 2);
    s->GetTrack (0)->m_trackType = 1; // two staves
    Place (s, 0, 0);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 64, 0 }, { 67, 0 }, { 48, 1 } }), true, false));
    auto notes = NotesOf (s, 0);
    ASSERT_EQ (notes.size(), 2u);
    int upper = 0, lower = 0;
    for (CNote* n : notes)
        (n->GetStaff() == 0 ? upper : lower) += n->GetNumParts();
    EXPECT_EQ (upper, 2);
    EXPECT_EQ (lower, 1);
    EXPECT_EQ (s->GetCursor().m_staffRow, 0);
    EXPECT_EQ (s->GetCursor().m_clock, 480.0);
}

TEST_F (StepEntry, KeysJoinTheNoteAtTheCursorWithoutDoubles)
{
    CScore* s = Open (1, 2);
    Place (s, 0, 0);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 60, 0 } }), true, false));
    Place (s, 0, 0);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 60, 0 }, { 64, 0 } }), true, false));
    auto notes = NotesOf (s, 0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->GetNumParts(), 2);
    EXPECT_EQ (s->GetUndoCount(), 2);
}

TEST_F (StepEntry, RestTakesTheCursorClock)
{
    CScore* s = Open (1, 2);
    Place (s, 0, 0);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 60, 0 } }), true, false));
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (TNoteEvents {}, false, false));
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Rest");
    EXPECT_EQ (s->GetCursor().m_clock, 960.0);
    bool restAt480 = false;
    for (CScoreItem* it = nullptr; s->GetTrkBar (0, 0)->GetNextItem (it, REST_OBJ);)
        restAt480 = restAt480 || (static_cast<CBarItem*> (it)->GetClock() == 480 && static_cast<CRest*> (it)->GetNoteIndex() == 3);
    EXPECT_TRUE (restAt480);
    EXPECT_EQ (NotesOf (s, 0).size(), 1u);
}

// An entry's step is pushed before the note is written (and tied on into the next measure, and
// the system respaced): once the next entry begins, the step holds what the entry changed and
// not its whole copies of the system, and undo and redo of both give back the saved file.
TEST_F (StepEntry, AnEntryStepKeepsWhatItChangedOnceTheNextEntryBegins)
{
    CScore* s = Open (8, 16);
    gPrefs.m_bAutoSpace = 1;
    Place (s, 0, 1440);
    gTool = 2; // a half note on the last beat
    const juce::MemoryBlock before = SavedBytes (s);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 67, 0 } }), true, false));
    ASSERT_EQ (s->GetUndoCount(), 1);
    ASSERT_EQ (NotesOf (s, 1).size(), 1u) << "tied into the next measure";
    CScoreTask* step = s->GetUndoEntry (0);
    const size_t whole = step->GetSavedBytes();
    const juce::MemoryBlock afterFirst = SavedBytes (s);
    gTool = 3;
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 69, 0 } }), true, false));
    ASSERT_EQ (s->GetUndoCount(), 2);
    const juce::MemoryBlock afterSecond = SavedBytes (s);
    // what the entry changed, at full size: the two track bars the note went into, the
    // respaced system with its staves and measures
    const CLine* line = s->GetLine (0);
    ASSERT_NE (line, nullptr);
    const size_t changed = 2 * sizeof (CTrkBar) + s->GetTrkBar (0, 0)->GetItems()->getSize()
                         + s->GetTrkBar (0, 1)->GetItems()->getSize() + sizeof (CLine)
                         + sizeof (CStaff) * (size_t) line->m_pStaves->size() + sizeof (CBar) * (size_t) line->m_numBars;
    EXPECT_LT (step->GetSavedBytes(), changed) << "of " << whole << " bytes saved";
    for (int round = 0; round < 2; ++round)
    {
        CTaskRunner::Undo (*s);
        EXPECT_EQ (SavedBytes (s), afterFirst) << "undo, round " << round;
        CTaskRunner::Undo (*s);
        EXPECT_EQ (SavedBytes (s), before) << "undo, round " << round;
        CTaskRunner::Redo (*s);
        EXPECT_EQ (SavedBytes (s), afterFirst) << "redo, round " << round;
        CTaskRunner::Redo (*s);
        EXPECT_EQ (SavedBytes (s), afterSecond) << "redo, round " << round;
    }
}

// The Notes palette's articulation mode marks each new note with its articulation; a key added
// to a note already there adds no second mark, and with the mode off no mark is written.
TEST_F (StepEntry, ArticulationModeMarksEachNewNote)
{
    CScore* s = Open (1, 2);
    const uint8_t mode = gToolState.m_bArticulationMode;
    const int articulation = gToolState.m_articulation;
    gToolState.m_bArticulationMode = 1;
    gToolState.m_articulation = 16; // accent
    Place (s, 0, 0);
    const juce::String before = XmlOf (s);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 60, 0 } }), true, false));
    Place (s, 0, 0);
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 64, 0 } }), true, false)); // merged into the chord
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 62, 0 } }), true, false)); // at beat 2
    gToolState.m_bArticulationMode = 0;
    ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 65, 0 } }), true, false)); // beat 3, mode off
    gToolState.m_bArticulationMode = mode;
    gToolState.m_articulation = articulation;

    const auto notes = NotesOf (s, 0);
    ASSERT_EQ (notes.size(), 3u);
    const int marks[3] = { 1, 1, 0 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        ASSERT_EQ (notes[i]->GetNumMarks(), marks[i]) << "note " << i;
        if (marks[i] > 0)
        {
            EXPECT_EQ (notes[i]->GetMark (0)->type, 16) << "note " << i;
        }
    }
    EXPECT_EQ (notes[0]->GetNumParts(), 2);
    for (int undo = 0; undo < 4; ++undo)
        gDocManager.DoEditCommand (8448, -1);
    EXPECT_EQ (XmlOf (s), before);
}

// With step input on and both hands recorded, Backspace takes back the last chord on both
// staves of the track and leaves the cursor where that chord stood; with one hand only the
// note of the cursor's staff goes.
TEST_F (StepEntry, BackspaceInTwoHandStepInputTakesBackTheChordOnBothStaves)
{
    const uint8_t stepInput = gFlags[kFlagStepInput], bothHands = gFlags[kFlagRecordBothHands];
    struct Case { bool bothHands; size_t left; };
    for (const Case k : { Case { true, 2u }, Case { false, 3u } })
    {
        CScore* s = Open (1, 2);
        s->GetTrack (0)->m_trackType = 1; // two staves
        Place (s, 0, 0);
        ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 64, 0 }, { 48, 1 } }), true, false));
        ASSERT_TRUE (gDocManager.InsertNoteOrRest (Keys ({ { 67, 0 }, { 43, 1 } }), true, false));
        ASSERT_EQ (NotesOf (s, 0).size(), 4u);
        ASSERT_EQ (s->GetCursor().m_clock, 960.0);
        gFlags[kFlagStepInput] = 1;
        gFlags[kFlagRecordBothHands] = k.bothHands ? 1 : 0;
        EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::backspaceKey)));
        gFlags[kFlagStepInput] = stepInput;
        gFlags[kFlagRecordBothHands] = bothHands;
        const auto notes = NotesOf (s, 0);
        ASSERT_EQ (notes.size(), k.left) << "both hands " << k.bothHands;
        for (CNote* n : notes)
            if (n->GetClock() == 480)
            {
                EXPECT_FALSE (k.bothHands) << "a note of the taken-back chord is left on staff " << n->GetStaff();
            }
        EXPECT_EQ (s->GetCursor().m_bar, 0);
        EXPECT_EQ (s->GetCursor().m_clock, 480.0) << "both hands " << k.bothHands;
        CloseAllUnsaved();
    }
}
