/*
 * Drives the document manager's cursor commands, edit keys and status queries on a small score,
 * and reads the outcome from the score's cursor and undo list. SetUp opens a file of two tracks
 * and four measures. A test then places the cursor with At, sends a command number or key press to
 * gDocManager and compares the new place through Where. The step length, the playback flag and the
 * sequencer's tempo are globals that outlive a test, so whatever a test changes there has to be
 * put back.
 */
#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "app/AppGlobals.h"
#include "playback/TSeqState.h"
#include "score/CBar.h"
#include "tasks/CCruise.h"
#include "panels/tools/TToolState.h"
#include "tasks/CTaskRunner.h"

namespace
{
class NavigationTest : public DocManagerTest
{
protected:
    // When the score does not open, the assertion leaves SetUp early but TearDown still runs. It
    // then writes back m_entry's initial 480, because the real step length has not been read yet.
    void SetUp() override
    {
        DocManagerTest::SetUp();
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("N.kstx", 2, 4), false));
        m_score = gActiveScore;
        m_entry = gToolState.m_stepDuration;
    }

    void TearDown() override
    {
        gToolState.m_stepDuration = m_entry;
        gFlags[kFlagSeqRunning] = 0;
        DocManagerTest::TearDown();
    }

    // The cursor's clock and the slot the view gives it.
    void At (int bar, double clock)
    {
        m_score->SetCurrent (0, 0, bar, clock);
        // The slot is worked out from the clock by the measure itself, so both describe the same
        // place before a command runs. SetCurrent comes first because the slot belongs to the
        // measure it selects.
        m_score->SetCurrentSlot (m_score->GetBar (bar)->ClockToSlot ((int) clock, false));
    }
    std::pair<int, int> Where() const { return { m_score->GetCursor().m_bar, (int) m_score->GetCursor().m_clock }; }

    CScore* m_score = nullptr;
    int m_entry = 480;
};
} // namespace

TEST_F (NavigationTest, ClockCommandsCrossMeasures)
{
    const int full = m_score->GetBar (0)->GetTotalClocks();
    // The cases below depend on this length: with 1920 clocks a measure's last position is 1919.
    ASSERT_EQ (full, 1920);
    struct Case
    {
        int id, bar, clock, toBar, toClock;
    };
    // 14091 steps one clock forward and 14090 one back. From 1919 in measure 0 a step forward
    // gives clock 0 of measure 1, and from clock 0 of measure 3 a step back gives 1919 of measure
    // 2. The last two cases stand at the score's ends, where the cursor stays put.
    for (const Case& c : { Case { 14091, 0, 1919, 1, 0 }, Case { 14090, 3, 0, 2, 1919 }, Case { 14091, 1, 7, 1, 8 },
                           Case { 14091, 3, 1919, 3, 1919 }, Case { 14090, 0, 0, 0, 0 } })
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.bar) + ":" + juce::String (c.clock));
        At (c.bar, c.clock);
        gDocManager.DoNavigationCommand (c.id, -1);
        EXPECT_EQ (Where(), std::make_pair (c.toBar, c.toClock));
    }
}

TEST_F (NavigationTest, MeasureAndEndCommands)
{
    At (2, 500);
    // From clock 500 of measure 2 this goes straight to the start of measure 1, without stopping
    // at the start of measure 2.
    gDocManager.DoNavigationCommand (14084, -1);
    EXPECT_EQ (Where(), std::make_pair (1, 0));
    gDocManager.DoNavigationCommand (14085, -1);
    gDocManager.DoNavigationCommand (14085, -1);
    gDocManager.DoNavigationCommand (14085, -1);
    EXPECT_EQ (Where().first, 3) << "never past the last measure";
    gDocManager.DoNavigationCommand (14087, -1);
    EXPECT_EQ (m_score->GetCursor().m_track, 1);
    EXPECT_EQ (m_score->GetCursor().m_bar, 3);
    gDocManager.DoNavigationCommand (14086, -1);
    EXPECT_EQ (m_score->GetCursor().m_track, 0);
    EXPECT_EQ (m_score->GetCursor().m_bar, 0);
    EXPECT_EQ (m_score->GetCursor().m_slot, 0);
}

TEST_F (NavigationTest, InsertionPointMovesByTheEntryLength)
{
    gToolState.m_stepDuration = 480;
    At (0, 1800);
    gDocManager.MoveInsertionPoint (true);
    // 1800 + 480 is 2280, which is 360 clocks past the 1920 of measure 0.
    EXPECT_EQ (Where(), std::make_pair (1, 360));
    gToolState.m_stepDuration = 960;
    At (0, 480);
    gDocManager.MoveInsertionPoint (false);
    // 480 - 960 would be 480 clocks before the score, so the cursor stops at its start.
    EXPECT_EQ (Where(), std::make_pair (0, 0));
    At (2, 480);
    gDocManager.MoveInsertionPoint (false);
    // The same step from measure 2 has a measure before it: 480 clocks are left to go back, and
    // 1920 - 480 is 1440.
    EXPECT_EQ (Where(), std::make_pair (1, 1440));
    // past the last measure the clock stays inside it
    At (3, 1800);
    gDocManager.MoveInsertionPoint (true);
    EXPECT_EQ (Where().first, 3);
    EXPECT_LT (Where().second, 1920);
}

TEST_F (NavigationTest, TempoIsTheSequencersWhilePlayingAndTheMeasuresOtherwise)
{
    At (2, 0);
    m_score->GetBar (2)->m_tempo = 7250;
    const int64_t saved = gSeqState.tempo;
    gSeqState.tempo = 13375; // an accelerando halfway
    EXPECT_EQ (gDocManager.GetCurrentTempo(), 7250) << "stopped: the cursor's measure";
    gFlags[kFlagSeqRunning] = 1;
    EXPECT_EQ (gDocManager.GetCurrentTempo(), 13375);
    gSeqState.tempo = 0; // nothing set by the hub yet
    EXPECT_EQ (gDocManager.GetCurrentTempo(), 7250);
    // TearDown clears the playback flag but not the tempo, so the test restores it itself.
    gSeqState.tempo = saved;
}

TEST_F (NavigationTest, QueriesWithoutAScore)
{
    // With no score left, the queries answer with fixed defaults, and an edit key is reported as
    // not handled.
    gDocManager.CloseAll();
    int top = 0, bottom = 0;
    gDocManager.GetCurrentMeter (top, bottom);
    EXPECT_EQ (std::make_pair (top, bottom), std::make_pair (4, 4));
    EXPECT_EQ (gDocManager.GetCurrentTempo(), 9600);
    EXPECT_EQ (gDocManager.GetZoomText(), "100%");
    EXPECT_TRUE (gDocManager.GetAllVoices());
    EXPECT_FALSE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::backspaceKey)));
}

TEST_F (NavigationTest, BackspaceDeletesTheNoteBeforeTheCursor)
{
    CScoreItem* note = AddItem (NOTE_OBJ, false, 0, 1);
    ASSERT_NE (note, nullptr);
    At (1, 480);
    gFlags[kFlagSeqRunning] = 1;
    // During playback the key still counts as handled, though it changes nothing.
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (m_score->GetUndoCount(), 0) << "nothing during playback";
    gFlags[kFlagSeqRunning] = 0;

    const auto notesIn = [this] (int bar) {
        int n = 0;
        // The search starts from null, which yields the first note; each call moves p on to the
        // next, and the count ends when none is left.
        for (CScoreItem* p = nullptr; m_score->GetTrkBar (0, bar)->GetNextItem (p, NOTE_OBJ);)
            ++n;
        return n;
    };
    ASSERT_EQ (notesIn (1), 1);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::backspaceKey)));
    ASSERT_EQ (m_score->GetUndoCount(), 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*m_score), "Undo Delete Items");
    EXPECT_EQ (notesIn (1), 0) << "the note is deleted";
    // The cursor moves back from clock 480 to where the deleted note stood.
    EXPECT_EQ (Where(), std::make_pair (1, 0));
    CTaskRunner::Undo (*m_score);
    EXPECT_EQ (notesIn (1), 1) << "and comes back with undo";
    CTaskRunner::Redo (*m_score);
    EXPECT_EQ (notesIn (1), 0);

    // Delete looks at or after the cursor: nothing there, the slot goes to 0
    const int tasks = m_score->GetUndoCount();
    At (1, 960);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (m_score->GetUndoCount(), tasks);
    EXPECT_EQ (m_score->GetCursor().m_slot, 0);
}

TEST_F (NavigationTest, UpAndDownMoveTheStaffRowAndKeepTheSlot)
{
    At (0, 0);
    m_score->SetCurrentSlot (0);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (m_score->GetCursor().m_track, 0);
    EXPECT_EQ (m_score->GetCursor().m_staffRow, 0);
    EXPECT_EQ (m_score->GetCursor().m_slot, 0) << "never below the first slot";

    m_score->SetCurrentSlot (5);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (m_score->GetCursor().m_track, 1);
    // Moving down from slot 5 arrives at slot 4, one lower; at slot 0 above, the same step is held
    // at 0.
    EXPECT_EQ (m_score->GetCursor().m_slot, 4);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (m_score->GetCursor().m_track, 0);

    // with a selection, Shift+Up nudges
    AddItem (NOTE_OBJ, true, 0, 0);
    // Cleared first, so that the 1 below can come only from this key press.
    gFlags[kFlagNudging] = 0;
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (gFlags[kFlagNudging], 1);
    gFlags[kFlagNudging] = 0;
    // Without Shift and with a selection, the arrow is left unhandled for others to use.
    EXPECT_FALSE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::upKey)));
}

TEST_F (NavigationTest, DeleteTakesTheNoteAtTheCursorAndBackspaceReachesIntoThePreviousMeasure)
{
    CScoreItem* note = AddItem (NOTE_OBJ, false, 0, 0);
    ASSERT_NE (note, nullptr);
    // Measure 1 has nothing before its first clock, so Backspace has to look into measure 0 for
    // the note.
    At (1, 0);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (m_score->GetCursor().m_pItem, note);
    EXPECT_EQ (Where(), std::make_pair (0, 0)) << "the cursor follows the item into its measure";

    CScoreItem* other = AddItem (NOTE_OBJ, false, 0, 2);
    ASSERT_NE (other, nullptr);
    At (2, 0);
    EXPECT_TRUE (gDocManager.HandleEditKey (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (m_score->GetCursor().m_pItem, other) << "the note at the cursor";
    EXPECT_EQ (Where(), std::make_pair (2, 0));
}
