// Lyrics typed on the page: the pencil on the Lyrics page opens a box under the note, the
// keys that end a syllable store it as one undo step and move on to the next note.
#include "commands/CurrentRecords.h"
#include "support/FixturePlace.h"
#include "LyricScoreFixture.h"
#include "app/Flags.h"
#include "drawing/CImageArtist.h"
#include "items/CLyric.h"
#include "panels/CToolPanel.h"
#include "score/CBar.h"
#include "tasks/CTaskRunner.h"
#include "views/CTextInputBox.h"
#include "views/LyricEntry.h"
#include "panels/tools/TToolState.h"

namespace
{
// Drives lyric entry as a user would: LyricPencil sets the globals for the pencil on the Lyrics
// page, a click under a note opens the box, and Type and Key send key presses to the box that
// gTextInputBox names at that moment. An ending key stores the syllable, moves the cursor on and
// replaces or closes the box, so Box() and Lyrics() have to be fetched afresh after such a step.
// Some tests then take the select tool to drag, nudge or reopen a stored syllable.
class LyricEntryTest : public LyricScoreTest
{
protected:
    void SetUp() override
    {
        LyricScoreTest::SetUp();
        m_saved = { gToolPanelPage, gToolSet, gTool };
        m_skip = gPrefs.m_bSkipTiedNotes;
        gLyricVerse = 0;
    }
    void TearDown() override
    {
        // The box goes first, before the base class tears down what it was opened on.
        CloseTextInputBox();
        gToolPanelPage = m_saved[0];
        gToolSet = m_saved[1];
        gTool = m_saved[2];
        gPrefs.m_bSkipTiedNotes = m_skip;
        gLyricVerse = 0;
        LyricScoreTest::TearDown();
    }

    // A point three spaces under the staff at the note's x: under the note, not on it.
    static juce::Point<int> Under (CNote* n)
    {
        const auto head = HeadOf (n);
        const CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        return { head.x, st->GetBottomLineY (gActiveScore->GetPage (0), 0) + 3 * (int) st->GetSpaceSize (gActiveScore, 0) };
    }
    static void LyricPencil()
    {
        gCursorMode = kPencil;
        gToolPanelPage = kLyricsPage;
    }
    static CTextInputBox* Box() { return gTextInputBox; }
    // Looks Box() up for each character, since one that ends a syllable can swap the box: the
    // hyphen of "Hal-" finishes one and the next opens. The text must not go on after a character
    // that leaves no box.
    static void Type (const juce::String& text)
    {
        ASSERT_NE (Box(), nullptr);
        for (auto c : text)
            Box()->keyPressed (juce::KeyPress (c, {}, c));
    }
    // Sends a key code without a text character, for keys that end, cancel or delete. Type passes
    // the character as well, which the editor needs to insert it.
    static void Key (int code)
    {
        ASSERT_NE (Box(), nullptr);
        Box()->keyPressed (juce::KeyPress (code));
    }
    // "la" typed under the measure's first note, then the select tool on the Symbols page.
    void SyllableUnderTheFirstNote()
    {
        LyricPencil();
        Click (Under (NotesOf (0)[0]));
        Type ("la");
        Key (juce::KeyPress::returnKey);
        CloseTextInputBox();
        // With the pencil a click opens the box; the select tool lets a click or a drag take hold
        // of the syllable itself.
        gCursorMode = kSelectTool;
        gToolPanelPage = kSymbolsPage;
    }
    // The clock of the note the cursor stands on.
    static int CursorClock() { return (int) gActiveScore->GetCursor().m_clock; }

    std::array<int32_t, 3> m_saved {};
    uint8_t m_skip = 0;
};
} // namespace

TEST_F (LyricEntryTest, SyllablesTypedWithHyphenSpaceAndReturnEachStoreOneStepAndMoveOn)
{
    CScore* s = OpenQuarters();
    const std::string before = TaskCheck::Saved (*s);
    const int undos = s->GetUndoCount();
    LyricPencil();
    Click (Under (NotesOf (0)[0]));
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (Box()->getParentComponent(), Pane());
    EXPECT_EQ (gToolSet, 17); // the lyric tool set
    EXPECT_EQ (CursorClock(), 0);

    // The notes are 480 clocks apart: "Hal" goes on 0, "le" on 480 and "lu" on 960, and each
    // ending key moves the cursor one note on, so the last leaves it on 1440.
    Type ("Hal-"); // the hyphen ends the syllable
    auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_EQ (lyrics[0]->GetText(), "Hal");
    EXPECT_TRUE (lyrics[0]->Has (CLyric::kIsDash));
    EXPECT_EQ (lyrics[0]->GetClock(), 0);
    EXPECT_TRUE (lyrics[0]->IsMute());
    ASSERT_NE (Box(), nullptr) << "the next box opens";
    EXPECT_EQ (Box()->getText(), "");
    EXPECT_EQ (CursorClock(), 480);

    Type ("le");
    Key (juce::KeyPress::spaceKey);
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (CursorClock(), 960);
    Type ("lu");
    // seen as a user sees it: the box under the third note, over the verse's line
    const juce::File out (KESTRUNE_TEST_OUTPUT_DIR);
    out.createDirectory();
    // Taken before Return, which closes the box.
    CImageArtist::SavePng (Pane()->createComponentSnapshot ({ 0, 0, Pane()->getWidth(), 300 }), out.getChildFile ("lyric-entry.png"));
    Key (juce::KeyPress::returnKey);
    EXPECT_EQ (Box(), nullptr) << "Return moves on without a new box";
    EXPECT_EQ (CursorClock(), 1440);

    lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 3u);
    EXPECT_EQ (lyrics[1]->GetText(), "le");
    EXPECT_FALSE (lyrics[1]->Has (CLyric::kIsDash));
    EXPECT_EQ (lyrics[1]->GetClock(), 480);
    EXPECT_EQ (lyrics[2]->GetText(), "lu");
    EXPECT_EQ (lyrics[2]->GetClock(), 960);
    for (auto* l : lyrics)
        EXPECT_FALSE (l->IsHidden());

    ASSERT_EQ (s->GetUndoCount(), undos + 3);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Lyric");
    const std::string after = TaskCheck::Saved (*s);
    // Makes sure the saved text really holds the syllables, so the comparison after the redos
    // cannot pass on two documents without them.
    EXPECT_NE (after.find ("Hal"), std::string::npos);
    for (int i = 0; i < 3; ++i)
        CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    for (int i = 0; i < 3; ++i)
        CTaskRunner::Redo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), after));
}

TEST_F (LyricEntryTest, UnderscoresExtendTheSyllableAndMoveOnePerNote)
{
    // The second measure needs a note here for the last box to go to; the plain OpenQuarters()
    // leaves it empty, as NoBoxOpensInAMeasureWithoutNotes relies on.
    CScore* s = OpenQuarters (true);
    LyricPencil();
    Click (Under (NotesOf (0)[0]));
    // The syllable sits on clock 0 and its two underscores carry it over the notes at 480 and 960,
    // so m_numNotes is 2 and the space moves on to 3 * 480 = 1440.
    Type ("la__");
    Key (juce::KeyPress::spaceKey);
    const auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_EQ (lyrics[0]->GetText(), "la");
    EXPECT_TRUE (lyrics[0]->Has (CLyric::kHasUnderline));
    EXPECT_EQ (lyrics[0]->m_numNotes, 2);
    EXPECT_EQ (CursorClock(), 1440) << "three notes on";
    ASSERT_NE (Box(), nullptr);

    // past the measure's last note the next box opens in the next measure
    Type ("end");
    Key (juce::KeyPress::tabKey);
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (s->GetCursor().m_bar, 1);
    EXPECT_EQ (CursorClock(), 0);
}

TEST_F (LyricEntryTest, EscapeStoresNothingAndKeepsTheCursor)
{
    CScore* s = OpenQuarters();
    const std::string before = TaskCheck::Saved (*s);
    const int undos = s->GetUndoCount();
    LyricPencil();
    Click (Under (NotesOf (0)[1]));
    Type ("no");
    Key (juce::KeyPress::escapeKey);
    EXPECT_EQ (Box(), nullptr);
    EXPECT_EQ (CursorClock(), 480);
    EXPECT_EQ (s->GetUndoCount(), undos);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

TEST_F (LyricEntryTest, BackspaceInAnEmptyBoxDeletesTheSyllableAndOpensThePreviousOne)
{
    CScore* s = OpenQuarters();
    LyricPencil();
    Click (Under (NotesOf (0)[0]));
    Type ("Hal-");
    Type ("le");
    Key (juce::KeyPress::spaceKey);
    // back on "le": the box shows it; emptied, Backspace deletes it
    Click (Under (NotesOf (0)[1]));
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (Box()->getText(), "le");
    ASSERT_EQ (Lyrics (0).size(), 2u);
    EXPECT_TRUE (Lyrics (0)[1]->IsHidden()) << "the box covers the syllable it edits";
    Box()->setText ("", false);
    Key (juce::KeyPress::backspaceKey);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Lyric");
    ASSERT_EQ (Lyrics (0).size(), 1u);
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (CursorClock(), 0);
    // The syllable is stored as "Hal" with a dash flag, and the box turns that flag back into a
    // hyphen.
    EXPECT_EQ (Box()->getText(), "Hal-") << "the previous syllable with its hyphen";
    CTaskRunner::Undo (*s);
    ASSERT_EQ (Lyrics (0).size(), 2u);
    // It was hidden under its box when it was deleted, and must not come back hidden.
    EXPECT_FALSE (Lyrics (0)[1]->IsHidden());
}

TEST_F (LyricEntryTest, TheVerseOfTheEditedSyllableIsKeptForTheNextBoxes)
{
    CScore* s = OpenQuarters();
    LyricPencil();
    // Verses count from 0, so this is the second one; the box stores into the verse that is set
    // here.
    gLyricVerse = 1;
    Click (Under (NotesOf (0)[0]));
    Type ("two");
    Key (juce::KeyPress::spaceKey);
    // Reset so that the 1 expected after the double click has to come from the syllable.
    gLyricVerse = 0;
    CloseTextInputBox();

    // a double click on the verse-2 syllable with the select tool edits it in its verse
    gCursorMode = kSelectTool;
    gToolPanelPage = kSymbolsPage;
    auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    ASSERT_EQ (lyrics[0]->GetVerse(), 1);
    const TRect r = lyrics[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    DoubleClick ({ r.x + r.w / 2, r.y + r.h / 2 });
    ASSERT_NE (Box(), nullptr);
    EXPECT_EQ (gLyricVerse, 1);
    EXPECT_EQ (gToolPanelPage, 3);
    EXPECT_EQ (gCursorMode, 1);
    EXPECT_EQ (Box()->getText(), "two");
    Box()->setText ("", false);
    Type ("zwei");
    Key (juce::KeyPress::spaceKey);
    Type ("drei");
    Key (juce::KeyPress::returnKey);
    lyrics = Lyrics (0);
    // Two, not three: "zwei" replaced the text of the stored syllable, and "drei" is a new one.
    ASSERT_EQ (lyrics.size(), 2u);
    EXPECT_EQ (lyrics[0]->GetText(), "zwei");
    EXPECT_EQ (lyrics[1]->GetText(), "drei");
    for (auto* l : lyrics)
        EXPECT_EQ (l->GetVerse(), 1);
}

TEST_F (LyricEntryTest, AnotherToolPageClosesTheBoxAndShowsTheSyllableAgain)
{
    OpenQuarters();
    LyricPencil();
    Click (Under (NotesOf (0)[0]));
    Type ("la");
    Key (juce::KeyPress::returnKey);
    Click (Under (NotesOf (0)[0]));
    ASSERT_NE (Box(), nullptr);
    ASSERT_TRUE (Lyrics (0)[0]->IsHidden());
    // The box checks the tool page in its timer. Calling that by hand spares a wait and shows
    // first that an unchanged page leaves the box open.
    Box()->timerCallback();
    EXPECT_NE (Box(), nullptr) << "still the pencil on the Lyrics page";
    gToolPanelPage = kSymbolsPage;
    Box()->timerCallback();
    EXPECT_EQ (Box(), nullptr);
    EXPECT_FALSE (Lyrics (0)[0]->IsHidden());
}

TEST_F (LyricEntryTest, NoBoxOpensInAMeasureWithoutNotes)
{
    CScore* s = OpenQuarters();
    LyricPencil();
    CBar* bar = s->GetBar (1);
    const CStaff* st = s->GetLine (0)->GetStaff (0);
    // The same depth under the staff as Under() gives, in the middle of the second measure, so all
    // that is lacking is a note to write under.
    Click ({ (bar->GetLeft() + bar->GetRight()) / 2, st->GetBottomLineY (s->GetPage (0), 0) + 3 * (int) st->GetSpaceSize (s, 0) });
    EXPECT_EQ (Box(), nullptr);
}

TEST_F (LyricEntryTest, ASpaceEndingInsertedTextFinishesOnceTheEditorIsDone)
{
    OpenQuarters();
    LyricPencil();
    Click (Under (NotesOf (0)[0]));
    ASSERT_NE (Box(), nullptr);
    // This does not pass through keyPressed, so the trailing space turns up during the editor's
    // own insertion. Closing the box there could delete the editor while its code still runs, so
    // the finish waits for the message loop.
    Box()->insertTextAtCaret ("pasted ");
    EXPECT_EQ (Lyrics (0).size(), 0u) << "not from inside the editor's insertion";
    // Lets the postponed finish run; until then no lyric is stored.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_EQ (lyrics[0]->GetText(), "pasted");
    EXPECT_EQ (CursorClock(), 480);
}

// A syllable dragged with the mouse keeps to one direction: down it moves its line, sideways
// it lands on the note it is dropped under. Each drag is one undo step.
TEST_F (LyricEntryTest, ASyllableDraggedDownMovesItsLineAndSidewaysMovesToTheNoteUnderIt)
{
    CScore* s = OpenQuarters();
    SyllableUnderTheFirstNote();
    auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    ASSERT_EQ (lyrics[0]->GetSlot(), 0);
    const int v0 = lyrics[0]->GetVOffset(), h0 = lyrics[0]->GetHOffset();

    TRect r = lyrics[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    // 20 pixels down against 1 sideways: the longer direction wins, and the odd pixel must leave
    // the horizontal offset alone.
    DragBy ({ r.x + r.w / 2, r.y + r.h / 2 }, { 1, 20 });
    lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_GT (lyrics[0]->GetVOffset(), v0) << "the line moved down";
    EXPECT_EQ (lyrics[0]->GetHOffset(), h0) << "and kept to that direction";
    EXPECT_EQ (lyrics[0]->GetSlot(), 0);
    const int v1 = lyrics[0]->GetVOffset();

    // The distance between the two heads is the drag that brings the syllable under the second
    // note. It has to be clearly longer than the 1 pixel of vertical movement.
    const int step = HeadOf (NotesOf (0)[1]).x - HeadOf (NotesOf (0)[0]).x;
    ASSERT_GT (step, 4);
    // The first drag moved the syllable, so the old rectangle no longer tells where to grab it.
    r = lyrics[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    DragBy ({ r.x + r.w / 2, r.y + r.h / 2 }, { step, 1 });
    lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_EQ (lyrics[0]->GetSlot(), NotesOf (0)[1]->GetSlot()) << "under the second note";
    EXPECT_EQ (lyrics[0]->GetVOffset(), v1);

    // Takes back the second drag alone: the slot returns to 0 while the lowered line, v1, stays.
    CTaskRunner::Undo (*s);
    lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_EQ (lyrics[0]->GetSlot(), 0);
    EXPECT_EQ (lyrics[0]->GetVOffset(), v1);
}

// The arrow keys move a selected syllable by steps the page shows: sideways to the next
// distinct place, up one step of its line.
TEST_F (LyricEntryTest, TheArrowKeysNudgeASelectedSyllable)
{
    CScore* s = OpenQuarters();
    SyllableUnderTheFirstNote();
    auto lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    const TRect r = lyrics[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    Click ({ r.x + r.w / 2, r.y + r.h / 2 });
    ASSERT_TRUE (Lyrics (0)[0]->IsSelected());
    const int undo = s->GetUndoCount();

    // The nudging flag is cleared before each command so that each starts as a nudge of its own;
    // the test counts two undo steps.
    gFlags[kFlagNudging] = 0;
    gDocManager.DoCommand (8593, -1); // right
    gFlags[kFlagNudging] = 0;
    gDocManager.DoCommand (8594, -1); // up
    gFlags[kFlagNudging] = 0;
    lyrics = Lyrics (0);
    ASSERT_EQ (lyrics.size(), 1u);
    EXPECT_GT (lyrics[0]->GetSlot(), 0);
    const TRect moved = lyrics[0]->GetRect (FixturePlace (*s->GetTrkBar (0, 0), gArtist));
    EXPECT_GT (moved.x, r.x) << "the syllable stands further right";
    // y grows downward, so a smaller value means higher on the page.
    EXPECT_LT (moved.y, r.y) << "and higher";
    EXPECT_EQ (s->GetUndoCount(), undo + 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Nudge");
}
