// Chord symbols typed on the page: the pencil on the Chords page opens a box above the staff;
// Space stores the chord and moves a beat (or the chosen interval) on.
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "PageMouseFixture.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "panels/CChordPanel.h"
#include "score/CBar.h"
#include "tasks/CTaskRunner.h"
#include "views/CTextInputBox.h"
#include "views/ChordEntry.h"
#include "panels/tools/TToolState.h"

namespace
{
// Drives chord entry on the page as a user would, with clicks, typed keys and MIDI notes, then
// checks the chords stored in the first track, the score's cursor, the undo text and the saved
// document. A test opens a score, picks the chord pencil, clicks above the staff to open the text
// box, and ends the box with a key that decides what happens next. The box, the active score and
// the tool settings are globals shared by all the tests, so the fixture puts its three saved
// settings back and closes a box left open.
class ChordEntryTest : public PageMouseTest
{
protected:
    void SetUp() override
    {
        PageMouseTest::SetUp();
        // The order here must match the indexes TearDown reads: page 0, tool set 1, interval 2.
        m_saved = { gToolPanelPage, gToolSet, gChordInterval };
    }
    void TearDown() override
    {
        // Several tests end with a box open, because Space opens the next one. It is closed before
        // the base class takes its own fixture down.
        CloseTextInputBox();
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gChordInterval = m_saved[2];
        PageMouseTest::TearDown();
    }
    // Walks the measure's items from null until GetNextItem finds no more, skipping those marked
    // deleted, so a deleted chord does not count. The pointers are not owned by the caller; call
    // again after an edit rather than keep an old list.
    static std::vector<CGuitarFrame*> Chords (int bar)
    {
        std::vector<CGuitarFrame*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextItem (it, GUITARFRAME_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CGuitarFrame*> (it));
        return out;
    }
    // Above the staff at a clock of a measure (its slot on the measure's grid).
    static juce::Point<int> Above (int bar, int clock)
    {
        CBar* b = gActiveScore->GetBar (bar);
        const CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        const CPage* page = gActiveScore->GetPage (0);
        // The height comes from the first staff of the first system on the first page, so only
        // measures of that system can be aimed at. The point lies three staff spaces, each cut to
        // whole pixels, above the top line.
        return { b->SlotToX (b->ClockToSlot (clock, true), st), st->GetTopLineY (page, 0) - 3 * (int) st->GetSpaceSize (gActiveScore, 0) };
    }
    static void ChordPencil()
    {
        gCursorMode = kPencil;
        gToolPanelPage = kChordsPage;
    }
    static CTextInputBox* Box() { return gTextInputBox; }
    // The text goes in at the caret and does not replace what the box holds. A failed assertion
    // here leaves only this helper, not the calling test. Afterwards Box() may be null or a new
    // box, so callers must read it again.
    static void TypeAndEnd (const juce::String& text, int key)
    {
        ASSERT_NE (Box(), nullptr);
        Box()->insertTextAtCaret (text);
        Box()->keyPressed (juce::KeyPress (key));
    }
    static const TScoreCursor& Cursor() { return gActiveScore->GetCursor(); }

    std::array<int32_t, 3> m_saved {};
};
} // namespace

TEST_F (ChordEntryTest, SpaceStoresTheChordAsOneStepAndOpensTheNextBoxOnTheNextNote)
{
    CScore* s = OpenNotes();
    const std::string before = TaskCheck::Saved (*s);
    ChordPencil();
    Click (Above (0, 0));
    ASSERT_NE (Box(), nullptr);
    TypeAndEnd ("Cm7", juce::KeyPress::spaceKey);
    auto chords = Chords (0);
    ASSERT_EQ (chords.size(), 1u);
    EXPECT_EQ (chords[0]->GetClock(), 0);
    EXPECT_EQ (chords[0]->GetChordName (nullptr), "Cm7");
    EXPECT_EQ (chords[0]->hOffset, 50);
    EXPECT_EQ (chords[0]->pageNumber, -1);
    EXPECT_TRUE (chords[0]->IsMute());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Chord Symbol");
    // the next note (G4 at beat 3) lies in this measure: the cursor goes to it
    EXPECT_EQ ((int) Cursor().m_clock, 960);
    ASSERT_NE (Box(), nullptr);

    // a text the library does not know is kept as the chord's own text
    TypeAndEnd ("N.C.", juce::KeyPress::returnKey);
    EXPECT_EQ (Box(), nullptr) << "Return stores without moving on";
    chords = Chords (0);
    ASSERT_EQ (chords.size(), 2u);
    EXPECT_EQ (chords[1]->GetClock(), 960);
    EXPECT_EQ (chords[1]->GetChordName (nullptr), "N.C.");

    // Two chords make two undo steps. If moving the cursor or opening a box added a step of its
    // own, two undos would not get back to the state before.
    const std::string after = TaskCheck::Saved (*s);
    CTaskRunner::Undo (*s);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    CTaskRunner::Redo (*s);
    CTaskRunner::Redo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), after));
}

TEST_F (ChordEntryTest, ReplacingAChordUndoesToTheOldOne)
{
    CScore* s = OpenNotes();
    ChordPencil();
    Click (Above (0, 0));
    TypeAndEnd ("C", juce::KeyPress::returnKey);
    const std::string withC = TaskCheck::Saved (*s);
    // a click on the chord symbol edits it in place
    const TRect r = Chords (0)[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    // The centre of the symbol's own rectangle, so the click lands on the chord and not merely
    // near its beat.
    Click ({ r.x + r.w / 2, r.y + r.h / 2 });
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (Box()->getText(), "C");
    EXPECT_TRUE (Chords (0)[0]->IsHidden());
    // Emptied first, since typing adds to the old "C".
    Box()->setText ("", false);
    TypeAndEnd ("G7", juce::KeyPress::returnKey);
    auto chords = Chords (0);
    // Still one chord: the new one took the old one's place, and a single undo below reverses the
    // whole exchange.
    ASSERT_EQ (chords.size(), 1u);
    EXPECT_EQ (chords[0]->GetChordName (nullptr), "G7");
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), withC)) << "the replaced chord comes back";
}

TEST_F (ChordEntryTest, BackspaceInAnEmptyBoxDeletesTheChordSymbol)
{
    CScore* s = OpenNotes();
    ChordPencil();
    Click (Above (0, 0));
    TypeAndEnd ("F", juce::KeyPress::returnKey);
    Click (Above (0, 0));
    ASSERT_NE (Box(), nullptr);
    // The box opened on the existing "F"; it has to be empty for Backspace to delete the symbol
    // instead of a letter.
    Box()->setText ("", false);
    Box()->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_TRUE (Chords (0).empty());
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Chord Symbol");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (Chords (0).size(), 1u);
}

TEST_F (ChordEntryTest, SpaceMovesByTheIntervalFromTheHalfBeatGrid)
{
    CScore* s = OpenNotes();
    ChordPencil();
    gChordInterval = 3; // quarter notes
    TScoreCursor c = *s->ValidateCurrent();
    c.m_bar = 0;
    c.m_clock = 500;
    // The slot is worked out from the same clock, so that the cursor's measure, clock and slot
    // agree. Clock 500 is deliberately off the grid.
    c.m_slot = s->GetBar (0)->ClockToSlot (500, false);
    s->SetCursor (c);
    BeginChordEntry (Pane(), false);
    TypeAndEnd ("D", juce::KeyPress::spaceKey);
    EXPECT_EQ ((int) Cursor().m_clock, 960) << "500 rounded down to 480, plus a quarter";
    ASSERT_NE (Box(), nullptr);
    // Tab goes to the start of the next measure whatever the interval: a quarter on from 960 would
    // be 1440, still in measure 0.
    TypeAndEnd ("", juce::KeyPress::tabKey);
    EXPECT_EQ (Cursor().m_bar, 1);
    EXPECT_EQ ((int) Cursor().m_clock, 0);
}

TEST_F (ChordEntryTest, SpaceOnTheLastBeatOfTheScoreAppendsAMeasure)
{
    CScore* s = OpenNotes (2);
    ChordPencil();
    ASSERT_EQ (s->GetNumBars(), 2);
    // Clock 1440 is the fourth quarter of the last measure; one more quarter of 480 gives 1920,
    // the measure's end, so Space needs a measure that does not exist yet.
    Click (Above (1, 1440));
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (Cursor().m_bar, 1);
    EXPECT_EQ ((int) Cursor().m_clock, 1440);
    TypeAndEnd ("A", juce::KeyPress::spaceKey);
    EXPECT_EQ (s->GetNumBars(), 3);
    EXPECT_EQ (Cursor().m_bar, 2);
    EXPECT_EQ ((int) Cursor().m_clock, 0);
    ASSERT_NE (Box(), nullptr) << "the next box opens at the new measure's start";
    // The chord stays on the beat where it was typed, not in the appended measure.
    ASSERT_EQ (Chords (1).size(), 1u);
    EXPECT_EQ (Chords (1)[0]->GetClock(), 1440);
}

TEST_F (ChordEntryTest, AChordPlayedOnTheMidiInputFinishesTheOpenBox)
{
    // The library is global, so its size is noted here and brought back at the end of the test.
    const int libraryCount = gGuitarLib.GetCount();
    CGuitarFrame dm;
    // Root 2 is D: notes 50, 53 and 57 leave 2, 5 and 9 when divided by 12, which are D, F and A.
    dm.root = dm.bass = 2;
    dm.type = 1; // minor
    dm.tuning = 0;
    gGuitarLib.SetChordUniqueId (dm);
    ASSERT_NE (gGuitarLib.AddFrame (dm), nullptr);
    CScore* s = OpenNotes();
    ChordPencil();
    gToolPanel->SelectTab (2, false);
    // Set again after the tab change, so the click further down uses the pencil whatever the
    // change did to the mode.
    gCursorMode = kPencil;
    CChordPanel& panel = gToolPanel->GetChordPanel();
    ASSERT_TRUE (panel.ParseChordName ("dm"));
    panel.buttonClicked (&panel.m_midiBtn);
    ASSERT_TRUE (panel.IsMidiInputOn());

    // no box open: the chord only becomes the page's current chord
    gCurMidiQueue->Reset();
    // All three notes go down before any is released, so they overlap as one chord.
    for (int n : { 50, 53, 57 })
        gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOn (1, n, (uint8_t) 90));
    for (int n : { 50, 53, 57 })
        gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOff (1, n, (uint8_t) 64));
    panel.PollMidiChord();
    EXPECT_TRUE (Chords (0).empty());

    Click (Above (0, 0));
    ASSERT_NE (Box(), nullptr);
    // The same chord an octave higher: 62, 65 and 69 again leave 2, 5 and 9, so root and type must
    // match the library's D minor.
    for (int n : { 62, 65, 69 })
        gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOn (1, n, (uint8_t) 90));
    for (int n : { 62, 65, 69 })
        gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOff (1, n, (uint8_t) 64));
    panel.PollMidiChord();
    const auto chords = Chords (0);
    ASSERT_EQ (chords.size(), 1u);
    EXPECT_EQ (chords[0]->GetClock(), 0);
    EXPECT_EQ (chords[0]->root, 2);
    EXPECT_EQ (chords[0]->type, 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Chord Symbol");
    EXPECT_EQ ((int) Cursor().m_clock, 960) << "as Space: on to the next note";
    EXPECT_NE (Box(), nullptr);

    // A second click on the button switches the MIDI input off again, and the queue is emptied so
    // no notes are left for later tests.
    panel.buttonClicked (&panel.m_midiBtn);
    gCurMidiQueue->Reset();
    while (gGuitarLib.GetCount() > libraryCount)
        gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
}
