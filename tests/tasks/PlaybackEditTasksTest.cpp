/*
 * Runs the quantize, humanize and modify commands on small scores and checks the played start,
 * length and velocity of the heads, and in one case a tempo. RunDialog installs a modal script,
 * sends the command, lets the case work the controls and presses Done or Cancel, so a test covers
 * the path from command through dialog and settings to the heads. The settings are globals that
 * outlast a dialog, which is why they are reset after each case. Humanize draws its numbers from a
 * replaceable source, so a case can feed a seeded generator or a fixed list. The grid arithmetic
 * is also called directly, without a score.
 */
#include "NoteTaskFixture.h"
#include "dialogs/CHumanizeDlg.h"
#include "dialogs/CModifyDlg.h"
#include "dialogs/CQuantizeDlg.h"
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "tasks/CHumanizeTask.h"
#include "tasks/CQuantizeTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/TPlaybackEditSettings.h"

// Quantize, Humanize and Modify change the heads' playback data only, through their dialogs.
namespace
{
struct PlaybackEditTest : NoteTaskTest
{
    void TearDown() override
    {
        gQuantizeSettings = {};
        gHumanizeSettings = {};
        gModifySettings = {};
        // The sources set by the cases capture local variables by reference, so the function must
        // be dropped once the case has ended.
        CHumanizeTask::s_source = nullptr;
        NoteTaskTest::TearDown();
    }
    // Runs a dialog command with the dialog answered Done (or Cancel) after `fill`.
    template <typename Dlg>
    void RunDialog (int id, const char* undoName, std::function<void (Dlg&)> fill, bool done = true)
    {
        int runs = 0;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            ++runs;
            // A dialog of another class fails the expectation and is answered with 0, so the
            // command can finish without its controls being touched through a wrong type.
            auto* dlg = dynamic_cast<Dlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            fill (*dlg);
            // The button is pressed before the answer is built, because m_endResult is read for it
            // and has to hold what the button's handler left there.
            dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
            return TModalAnswer { dlg->m_endResult, {} };
        });
        // The undo name is checked only after Done. After Cancel the saved score and the undo
        // count are compared instead, and both must be as before.
        if (done)
            Run (id, undoName, -1, true);
        else
        {
            const std::string before = Saved (*score);
            const int count = score->GetUndoCount();
            gDocManager.DoNotesCommand (id, -1);
            EXPECT_EQ (score->GetUndoCount(), count);
            EXPECT_EQ (Saved (*score), before);
        }
        EXPECT_EQ (runs, 1);
    }
    // Looks the note up in its bar on every call, so a case can read a head after a command
    // without relying on an older pointer. The index counts notes in the bar, the part counts
    // heads in the chord.
    CHead* Head (int bar, int index, int part = 0) { return Notes (bar)[(size_t) index]->GetHead (part); }
};

// Takes the grid as an argument but strength, swing and window from gQuantizeSettings, so the
// caller sets those first.
int Quantize (int value, bool length, int grid)
{
    CQuantizeTask t;
    t.m_gridClocks = grid;
    return t.QuantizeClock (value, length);
}
} // namespace

TEST_F (PlaybackEditTest, TaskClassesAreBuilt)
{
    for (const char* name : { "CQuantizeTask", "CHumanizeTask", "CModifyTask" })
        EXPECT_TRUE (CTaskFactory::IsBuilt (name)) << name;
}

TEST_F (PlaybackEditTest, QuantizeClockLandsOnTheGrid)
{
    struct Case
    {
        int grid, strength, swing, window, value;
        bool length;
        int want;
    };
    // With grid 120, 61 goes up to 120, while 60, exactly halfway, goes down to 0. Strength 90
    // moves 10 by nine tenths of its distance, to 1. With window 40, a value 40 clocks from its
    // line is pulled in and one 50 away stays. Swing 66 puts the second line of a 480 pair at 317,
    // and 250 then moves 60 of the 67 clocks, to 310. A length of 30 becomes 120, not 0.
    const Case cases[] = {
        { 120, 100, 50, 100, 61, false, 120 }, { 120, 100, 50, 100, 60, false, 0 },
        { 120, 100, 50, 100, 160, false, 120 }, { 120, 90, 50, 100, 10, false, 1 },
        { 120, 100, 50, 40, 50, false, 50 },    { 120, 100, 50, 40, 40, false, 0 },
        { 240, 100, 66, 100, 240, false, 317 }, { 240, 90, 66, 100, 250, false, 310 },
        { 120, 100, 50, 100, 30, true, 120 },   { 120, 100, 50, 100, 470, true, 480 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.grid << " " << c.value);
        gQuantizeSettings.strength = c.strength;
        gQuantizeSettings.swing = c.swing;
        gQuantizeSettings.window = c.window;
        EXPECT_EQ (Quantize (c.value, c.length, c.grid), c.want);
    }
    // 160 is two thirds of 240, which is 960 halved twice.
    EXPECT_EQ (CQuantizeTask::GridOf (2, true), 160);
    EXPECT_EQ (CQuantizeTask::GridOf (0, false), 960);
}

TEST_F (PlaybackEditTest, QuantizeMovesPlayedStartsAndLengthsOnly)
{
    NoteIn (0, 0, 480, -6, 60);
    Head (0, 0)->offsetTime = 25; // plays at 505
    Head (0, 0)->clocks = 300;
    SelectAllNotes (0);
    RunDialog<CQuantizeDlg> (9477, "Quantize Notes", [] (CQuantizeDlg& d) {
        d.buttonClicked (&d.m_resolution[3]);
        d.m_fields[0].SetValue (100);
        d.labelTextChanged (&d.m_fields[0]);
    });
    EXPECT_EQ (gQuantizeSettings.strength, 100);
    CNote* n = Notes (0)[0];
    EXPECT_EQ (n->GetClock(), 480) << "the notated time stays";
    EXPECT_EQ (n->GetHead (0)->offsetTime, 0);
    // On a 120 grid, 300 lies halfway between 240 and 360, and the tie goes down as in the table
    // above.
    EXPECT_EQ (n->GetHead (0)->clocks, 239); // from its quantized start: 240 - 1
}

TEST_F (PlaybackEditTest, QuantizeLeavesPercussionLengthsAndCancelKeepsTheTyping)
{
    score->GetTrack (0)->m_trackType = 3;
    NoteIn (0, 0, 0, -6, 60);
    Head (0, 0)->offsetTime = 10;
    Head (0, 0)->clocks = 100;
    SelectAllNotes (0);
    RunDialog<CQuantizeDlg> (
        9477, "", [] (CQuantizeDlg& d) { d.buttonClicked (&d.m_triplet); }, false);
    EXPECT_TRUE (gQuantizeSettings.bTriplet) << "a change stays after Cancel";
    // The cancelled dialog left the triplet choice in the global settings, and the second run
    // would otherwise quantize to a triplet grid.
    gQuantizeSettings.bTriplet = false;
    RunDialog<CQuantizeDlg> (9477, "Quantize Notes", [] (CQuantizeDlg&) {});
    // The same sum as the strength 90 row of the table: nine of the ten clocks are taken away.
    EXPECT_EQ (Head (0, 0)->offsetTime, 1);
    EXPECT_EQ (Head (0, 0)->clocks, 100);
}

TEST_F (PlaybackEditTest, HumanizeStaysWithinItsRanges)
{
    // Eight notes 240 clocks apart, each played for 120. Even the latest start and longest length,
    // 9 + 129, end before the next note, so no overlap cut disturbs the length check.
    for (int c = 0; c < 1920; c += 240)
        NoteIn (0, 0, c, -6, 60, 4)->GetHead (0)->clocks = 120;
    SelectAllNotes (0);
    juce::Random seeded (54);
    // The upper end of a JUCE range is not included, so a range of 10 draws -10 to 9. That is why
    // the bounds below are lopsided, with lengths from 110 to 129.
    CHumanizeTask::s_source = [&seeded] (int n) { return seeded.nextInt (juce::Range<int> (-n, n)); };
    RunDialog<CHumanizeDlg> (9476, "Humanize", [] (CHumanizeDlg& d) {
        EXPECT_TRUE (d.m_rows[0].getToggleState());
        EXPECT_EQ (d.m_ranges[3].GetValue(), 4);
    });
    const auto notes = Notes (0);
    ASSERT_EQ (notes.size(), 8u);
    bool moved = false;
    for (CNote* n : notes)
    {
        const CHead* h = n->GetHead (0);
        EXPECT_GE (h->offsetTime, -10);
        EXPECT_LE (h->offsetTime, 9);
        EXPECT_GE (h->clocks, 110);
        EXPECT_LE (h->clocks, 129);
        moved = moved || h->offsetTime != 0;
    }
    // Notes left alone would pass all the bounds above, so at least one must have moved.
    EXPECT_TRUE (moved);
}

TEST_F (PlaybackEditTest, HumanizeBoundsVelocitiesTemposAndOverlaps)
{
    NoteIn (0, 0, 0, -6, 60)->GetHead (0)->onVelocity = 5;
    NoteIn (0, 0, 480, -6, 60)->GetHead (0)->onVelocity = 125;
    Head (0, 0)->clocks = 470;
    CTempo tempo (1200, 3, false); // 12.00 beats a minute
    tempo.SetClock (0, false);
    ASSERT_NE (score->GetBar (0)->AddItem (&tempo), nullptr);
    SelectAllNotes (0);
    // the draws in turn: start, end, velocity of each head, then the tempo
    std::vector<int> draws = { 0, 20, -9, 0, 0, 8, -3 };
    size_t next = 0;
    CHumanizeTask::s_source = [&] (int) { return next < draws.size() ? draws[next++] : 0; };
    RunDialog<CHumanizeDlg> (9476, "Humanize", [] (CHumanizeDlg& d) {
        for (int i = 0; i < 4; ++i)
            d.m_rows[i].setToggleState (true, juce::dontSendNotification);
    });
    // Shows that the whole list was used, so the tempo really received the last draw.
    EXPECT_EQ (next, draws.size());
    EXPECT_EQ (Head (0, 0)->onVelocity, 1);
    EXPECT_EQ (Head (0, 1)->onVelocity, 127);
    EXPECT_EQ (Head (0, 0)->clocks, 479) << "cut before the next note";
    CScoreItem* it = nullptr;
    ASSERT_TRUE (score->GetBar (0)->GetNextItem (it, TEMPO_OBJ));
    EXPECT_EQ (static_cast<CTempo*> (it)->GetValue(), 1000);
}

TEST_F (PlaybackEditTest, HumanizeKeepsALongPlayedLengthWithinItsField)
{
    // a whole note, then nineteen empty track bars and a note: the next note lies 38,400
    // clocks on, so only the field's bound stops the longer length
    Make (21, 1);
    for (int b = 1; b < 20; ++b)
        for (CRest* r : Rests (b))
            r->m_flags |= CBarItem::kDeleted;
    NoteIn (0, 20, 0, -6, 62, 1);
    // 32760 + 20 would be 32780, which is 13 more than the length may hold.
    NoteIn (0, 0, 0, -6, 60, 1)->GetHead (0)->clocks = 32760;
    SelectAllNotes (0);
    std::vector<int> draws = { 0, 20, 0 }; // start, end, velocity
    size_t next = 0;
    CHumanizeTask::s_source = [&] (int) { return next < draws.size() ? draws[next++] : 0; };
    RunDialog<CHumanizeDlg> (9476, "Humanize", [] (CHumanizeDlg& d) {
        for (int i = 0; i < 3; ++i)
            d.m_rows[i].setToggleState (true, juce::dontSendNotification);
    });
    EXPECT_EQ (next, draws.size());
    EXPECT_EQ (Head (0, 0)->clocks, 32767);
}

TEST_F (PlaybackEditTest, HumanizeUntickedRowsDrawNothing)
{
    NoteIn (0, 0, 0, -6, 60)->GetHead (0)->clocks = 200;
    SelectAllNotes (0);
    int draws = 0;
    CHumanizeTask::s_source = [&] (int) { ++draws; return 3; };
    RunDialog<CHumanizeDlg> (9476, "Humanize", [] (CHumanizeDlg& d) {
        for (int i : { 1, 2, 3 })
            d.m_rows[i].setToggleState (false, juce::dontSendNotification);
    });
    // One head with only the start row ticked asks for a single number. The unticked end row is
    // remembered as a range of 0.
    EXPECT_EQ (draws, 1);
    EXPECT_EQ (Head (0, 0)->offsetTime, 3);
    EXPECT_EQ (Head (0, 0)->clocks, 200);
    EXPECT_EQ (gHumanizeSettings.endRange, 0);
}

TEST_F (PlaybackEditTest, ModifyOperations)
{
    struct Case
    {
        int operation, property, quarters, units, value;
        int before;
        int want;
    };
    // Operation 0 sets, 1 takes a percentage, 3 subtracts, 4 sets an upper limit and 5 a lower
    // one. 6 takes a percentage of the notated length, so 90 on a quarter gives 432. Results stay
    // within bounds: 200 - 240 becomes 1, and 150 percent of velocity 100 becomes 127. Half of 479
    // is rounded down to 239.
    const Case cases[] = {
        { 0, 0, 1, 0, 0, 200, 480 },    { 0, 0, 0, 0, 0, 200, 1 },     { 3, 0, 0, 240, 0, 200, 1 },
        { 5, 0, 1, 0, 0, 200, 480 },    { 1, 0, 0, 0, 50, 479, 239 },  { 1, 1, 0, 0, 150, 100, 127 },
        { 4, 1, 0, 0, 90, 100, 90 },    { 5, 1, 0, 0, 40, 30, 40 },    { 3, 1, 0, 0, 64, 50, 1 },
        { 6, 0, 0, 0, 90, 100, 432 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.operation << "/" << c.property);
        // Each row builds its own score, and the TearDown at the end of the loop resets the
        // settings, so no row starts with the operation remembered from the one before.
        SetUp();
        NoteIn (0, 0, 0, -6, 60);
        // One clock beyond the quarter, so a played length of 480 still fits before this note.
        NoteIn (0, 0, 481, -6, 60);
        CHead* h = Head (0, 0);
        if (c.property == 0)
            h->clocks = (uint16_t) c.before;
        else
            h->onVelocity = (uint8_t) c.before;
        Select (Notes (0)[0], 0, 0);
        RunDialog<CModifyDlg> (9475, "Modify Notes", [&] (CModifyDlg& d) {
            d.buttonClicked (&d.m_properties[c.property]);
            d.buttonClicked (&d.m_operations[c.operation]);
            // Lengths are entered as quarters and units, except for the two percentage operations.
            // These and all velocities use the single value field.
            EXPECT_EQ (d.QuarterMode(), c.property == 0 && c.operation != 1 && c.operation != 6);
            if (d.QuarterMode())
            {
                d.m_quarters.SetValue (c.quarters);
                d.labelTextChanged (&d.m_quarters);
                d.m_units.SetValue (c.units);
                d.labelTextChanged (&d.m_units);
            }
            else
            {
                d.m_value.SetValue (c.value);
                d.labelTextChanged (&d.m_value);
            }
        });
        h = Head (0, 0);
        EXPECT_EQ (c.property == 0 ? (int) h->clocks : (int) h->onVelocity, c.want);
        EXPECT_TRUE (Notes (0)[0]->IsSelected()) << "the selection stays";
        TearDown();
    }
}

TEST_F (PlaybackEditTest, ModifyChangesSelectedHeadsOnly)
{
    CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    for (int i = 0; i < 2; ++i)
        n->GetHead (i)->onVelocity = 50;
    Select (n, 0, 0, 0);
    RunDialog<CModifyDlg> (9475, "Modify Notes", [] (CModifyDlg& d) {
        d.buttonClicked (&d.m_properties[1]);
        d.buttonClicked (&d.m_operations[0]);
        EXPECT_TRUE (d.m_value.isVisible());
        EXPECT_FALSE (d.m_quarters.isVisible());
        EXPECT_EQ (d.m_value.GetValue(), 80) << "the first opening sets the remembered values";
    });
    n = Notes (0)[0];
    // The sum does not depend on which index the selected head has: 80 + 50 is one changed head,
    // 160 would be both and 100 none.
    EXPECT_EQ (n->GetHead (0)->onVelocity + n->GetHead (1)->onVelocity, 130);
}
