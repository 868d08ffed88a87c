// Measures inserted and deleted from the Measures menu through the document layer: the
// dialog's answers, the repaired spanners, the carried keys, and undo to the saved bytes.
#include "StructureFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "support/QuarterNotes.h"
#include "TestPaths.h"
#include "app/BeepCount.h"
#include "dialogs/CAddBarDlg.h"
#include "items/CHairpin.h"
#include "items/CKeySig.h"
#include "items/CPedal.h"
#include "playback/CMidi.h"
#include "score/CBar.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"

namespace
{
class InsertMeasureTest : public StructureTest
{
protected:
    CScore* Open (int bars, const std::function<void (CScore&)>& build = {}, int cursorBar = 0)
    {
        return OpenBuilt (2, bars, cursorBar, build);
    }

    // Runs `cmd`; the dialog, when one opens, gets `fill` and then Done (or Cancel).
    void Run (int cmd, const std::function<void (CAddBarDlg&)>& fill = {}, bool done = true)
    {
        m_dialogs = RunWith<CAddBarDlg> (cmd, 0, fill, done);
    }

    static void Type (CNumeric& field, int value, CAddBarDlg& dlg)
    {
        field.setText (juce::String (value), juce::dontSendNotification);
        dlg.labelTextChanged (&field);
    }

    static CHairpin* AddHairpin (CScore& s, int bar, int endBar, int endSlot)
    {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        auto* h = static_cast<CHairpin*> (tb->CreateItem (HAIRPIN_OBJ, 0));
        h->SetEndBar (endBar);
        h->SetEndSlot (endSlot);
        return h;
    }
    static std::vector<CHairpin*> Hairpins (CScore* s, int bar)
    {
        std::vector<CHairpin*> out;
        for (CScoreItem* it = nullptr; s->GetTrkBar (0, bar)->GetNextItem (it, HAIRPIN_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CHairpin*> (it));
        return out;
    }
    static int LiveCount (CScore* s, int track, int bar, int status)
    {
        int n = 0;
        for (CScoreItem* it = nullptr; s->GetTrkBar (track, bar)->GetNextItem (it, status);)
            n += it->IsDeleted() ? 0 : 1;
        return n;
    }
    static int Notes (CScore* s, int track, int bar) { return LiveCount (s, track, bar, NOTE_OBJ); }

    int m_dialogs = 0;
};
} // namespace

TEST_F (InsertMeasureTest, InsertingAfterTheCursorAddsEmptyMeasuresAsOneUndoStep)
{
    CScore* s = Open (8, {}, 3);
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9216, [] (CAddBarDlg& d) {
        EXPECT_EQ (d.m_bAfter, false); // it opens on "Before current measure"
        Type (d.m_count, 2, d);
        d.buttonClicked (&d.m_afterBtn);
        EXPECT_TRUE (d.m_afterBtn.getToggleState());
        EXPECT_FALSE (d.m_before.getToggleState());
    });
    EXPECT_EQ (m_requests.back().title, "Insert Measure");
    ASSERT_EQ (s->GetNumBars(), 10);
    for (int t = 0; t < 2; ++t)
        for (int b : { 4, 5 })
            EXPECT_EQ (Notes (s, t, b), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Insert Measure(s)");
    CheckUndoRedo (s, before);
}

TEST_F (InsertMeasureTest, TheCommandsWithoutDialogInsertOneMeasure)
{
    CScore* s = Open (4, {}, 3);
    Run (9218); // after the last measure: appended
    EXPECT_EQ (m_dialogs, 0);
    EXPECT_EQ (s->GetNumBars(), 5);
    EXPECT_TRUE (s->GetBar (4)->IsLast());
    s->SetCurrentBar (0, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9217);
    EXPECT_EQ (s->GetNumBars(), 6);
    EXPECT_EQ (s->GetBar (0)->m_meter.topNum, s->GetBar (1)->m_meter.topNum);
    CheckUndoRedo (s, before);
}

TEST_F (InsertMeasureTest, TypedCountsAreClampedToTheFieldsRange)
{
    const struct
    {
        int typed, inserted;
    } cases[] = { { 0, 1 }, { 101, 100 }, { 7, 7 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        CScore* s = Open (2);
        Run (9216, [&] (CAddBarDlg& d) { Type (d.m_count, c.typed, d); });
        EXPECT_EQ (s->GetNumBars(), 2 + c.inserted);
        CloseAllUnsaved();
    }
}

TEST_F (InsertMeasureTest, CancelLeavesTheScoreAndTheUndoList)
{
    CScore* s = Open (4, {}, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    for (int cmd : { 9216, 9219 })
    {
        Run (cmd, {}, false);
        EXPECT_EQ (SavedBytes (s), before);
        EXPECT_EQ (s->GetUndoCount(), undo);
    }
}

TEST_F (InsertMeasureTest, DeletingShortensOrCutsSpannersAndDropsTiesIntoTheRange)
{
    // measures 2..9 are indices 1..8; 5-7 are 4..6
    CScore* s = Open (10, [] (CScore& sc) {
        AddHairpin (sc, 1, 7, 300); // measure 2 to 9
        AddHairpin (sc, 2, 3, 500); // measure 3 to 6
        CTrkBar* tb = sc.GetTrkBar (0, 3);
        auto* tie = static_cast<CBarItem*> (tb->CreateItem (TIE_OBJ, 1440));
        tie->SetEndBar (1); // from measure 4 into 5
    });
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9219, [] (CAddBarDlg& d) {
        EXPECT_EQ (d.m_from.GetValue(), 1); // the cursor's measure
        EXPECT_EQ (d.m_to.GetValue(), 1);
        Type (d.m_from, 5, d);
        Type (d.m_to, 7, d);
    });
    EXPECT_EQ (m_requests.back().title, "Delete Measure");
    ASSERT_EQ (s->GetNumBars(), 7);
    auto h1 = Hairpins (s, 1), h2 = Hairpins (s, 2);
    ASSERT_EQ (h1.size(), 1u);
    ASSERT_EQ (h2.size(), 1u);
    EXPECT_EQ (h1[0]->GetEndBar(), 4); // ends in measure 6 of 7 (was 9 of 10)
    EXPECT_EQ (h1[0]->GetEndSlot(), 300);
    EXPECT_EQ (h2[0]->GetEndBar(), 1); // cut to the end of measure 4
    EXPECT_EQ (h2[0]->GetEndSlot(), 1023);
    EXPECT_EQ (LiveCount (s, 0, 3, TIE_OBJ), 0);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Delete Measure(s)");
    CheckUndoRedo (s, before);
}

TEST_F (InsertMeasureTest, InsertingKeepsTheMusicOfASpannerReachingTheInsertionPoint)
{
    CScore* s = Open (6, [] (CScore& sc) { AddHairpin (sc, 1, 2, 200); }, 2);
    Run (9216, [] (CAddBarDlg& d) { Type (d.m_count, 3, d); }); // before measure 3
    auto h = Hairpins (s, 1);
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0]->GetEndBar(), 5);
    EXPECT_EQ (h[0]->GetEndSlot(), 200);
}

// A pedal line from measure 2 to beat 4 of measure 5, changed on beat 3 of measures 3, 4 and 5,
// with two measures inserted before measure 4: the line keeps its change points and reaches
// two measures further, the points from measure 4 on moving with their music. Before, the
// insertion deleted the line.
TEST_F (InsertMeasureTest, InsertingInsideAPedalLineLengthensItAndMovesItsLaterChangePoints)
{
    juce::String x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.0\"><part-list><score-part id=\"P1\">"
                     "<part-name>Piano</part-name></score-part></part-list><part id=\"P1\">";
    const auto pedal = [] (const char* type) {
        return juce::String ("<direction placement=\"below\"><direction-type><pedal type=\"") + type + "\" line=\"yes\"/></direction-type></direction>";
    };
    for (int m = 0; m < 8; ++m)
    {
        x << "<measure number=\"" << m + 1 << "\">";
        if (m == 0)
            x << "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
        for (int beat = 0; beat < 4; ++beat)
        {
            if (m == 1 && beat == 0)
                x << pedal ("start");
            if (m >= 2 && m <= 4 && beat == 2)
                x << pedal ("change");
            if (m == 4 && beat == 3)
                x << pedal ("stop");
            x << "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><type>quarter</type></note>";
        }
        x << "</measure>";
    }
    x << "</part></score-partwise>\n";
    const juce::File f = File ("pedal-line.musicxml");
    ASSERT_TRUE (f.replaceWithText (x));
    ASSERT_TRUE (gDocManager.OpenScore (f, false));
    CScore* s = gActiveScore;
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumBars(), 8);
    // "end bars:slot @bars:slot ..." of the one pedal of measure 2, points from its measure
    const auto pedalOf = [] (CScore& sc) {
        juce::StringArray out;
        for (CScoreItem* it = nullptr; sc.GetTrkBar (0, 1)->GetNextItem (it, PEDAL_OBJ);)
            if (! it->IsDeleted())
            {
                auto* p = static_cast<CPedal*> (it);
                juce::String said = juce::String (p->GetEndBar()) + ":" + juce::String (p->GetEndSlot());
                for (int k = 0; k < p->PointsInRecord(); ++k)
                {
                    const int place = p->GetSlot() + p->GetBendPoint (k)->slot;
                    said << " @" << place / 1024 << ":" << place % 1024;
                }
                out.add (said);
            }
        return out.joinIntoString (", ");
    };
    const juce::String read = pedalOf (*s);
    ASSERT_EQ (read, "3:768 @1:512 @2:512 @3:512");
    gDocManager.SetCurrentPosition (true, 0, 3, 0);
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9216, [] (CAddBarDlg& d) { Type (d.m_count, 2, d); }); // before measure 4
    ASSERT_EQ (s->GetNumBars(), 10);
    EXPECT_EQ (pedalOf (*s), "5:768 @1:512 @4:512 @5:512");
    CheckUndoRedo (s, before);
    CTaskRunner::Undo (*s);
    EXPECT_EQ (pedalOf (*s), read);
}

TEST_F (InsertMeasureTest, AKeyChangedInsideTheRangeReachesTheNextMeasure)
{
    const auto withKeyIn = [] (int bar) {
        return [bar] (CScore& sc) {
            for (int t = 0; t < 2; ++t)
            {
                ASSERT_TRUE (sc.GetTrkBar (t, bar)->AddKeySig (ProgramLayoutContext (sc.GetTrkBar (t, bar)->m_pScore), 0, bar, 2, false, 0, false, 0, false, false, 0));
            }
        };
    };
    // a key in measure 6 with 5-8 deleted: it starts measure 9 (now 5)
    CScore* s = Open (10, withKeyIn (5));
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9219, [] (CAddBarDlg& d) {
        Type (d.m_from, 5, d);
        Type (d.m_to, 8, d);
    });
    ASSERT_EQ (s->GetNumBars(), 6);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ (LiveCount (s, t, 4, KEYSIG_OBJ), 1) << t;
    CheckUndoRedo (s, before);
    CloseAllUnsaved();

    // a key before the range adds nothing after it
    s = Open (10, withKeyIn (1));
    Run (9219, [] (CAddBarDlg& d) {
        Type (d.m_from, 5, d);
        Type (d.m_to, 8, d);
    });
    ASSERT_EQ (s->GetNumBars(), 6);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ (LiveCount (s, t, 4, KEYSIG_OBJ), 0) << t;
}

TEST_F (InsertMeasureTest, TheSelectionSetsTheRangeAndTheEndOfScoreButtonReachesTheEnd)
{
    CScore* s = Open (8, [] (CScore& sc) {
        AddHairpin (sc, 2, 0, 500);
        AddHairpin (sc, 4, 0, 500);
    });
    for (int b : { 2, 4 })
        Hairpins (s, b)[0]->SetSelected (true);
    Run (9219, [s] (CAddBarDlg& d) {
        EXPECT_EQ (d.m_from.GetValue(), 3);
        EXPECT_EQ (d.m_to.GetValue(), 5);
        EXPECT_EQ (s->ValidateCurrent()->m_bar, 2);
        d.buttonClicked (&d.m_endBtn);
        EXPECT_EQ (d.m_to.GetValue(), 8);
        EXPECT_TRUE (d.m_endBtn.m_image.isValid());
    });
    EXPECT_EQ (s->GetNumBars(), 2);
}

// The dialog proposes the cursor's measure, the last one too, and deletes that one alone.
TEST_F (InsertMeasureTest, DeletingTheLastMeasureFromItsCursorDeletesOne)
{
    for (const int bars : { 13, 9, 2 })
    {
        SCOPED_TRACE (bars);
        CScore* s = Open (bars, {}, bars - 1);
        Run (9219, [bars] (CAddBarDlg& d) {
            EXPECT_EQ (d.m_from.GetValue(), bars);
            EXPECT_EQ (d.m_to.GetValue(), bars);
        });
        EXPECT_EQ (m_dialogs, 1);
        EXPECT_EQ (s->GetNumBars(), bars - 1);
        CloseAllUnsaved();
    }
}

TEST_F (InsertMeasureTest, DeletingEveryMeasureIsRefused)
{
    CScore* s = Open (3);
    const juce::MemoryBlock before = SavedBytes (s);
    const int beeps = GetBeepCount();
    int ended = 0;
    Run (9219, [&] (CAddBarDlg& d) {
        d.buttonClicked (&d.m_endBtn); // 1 to 3
        d.buttonClicked (&d.m_doneBtn);
        ended = d.m_endResult;
        // the dialog stays open; the user then cancels
    }, false);
    EXPECT_EQ (ended, -1);
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (InsertMeasureTest, NothingHappensDuringPlayback)
{
    CScore* s = Open (3);
    const juce::MemoryBlock before = SavedBytes (s);
    gPlayState = 1;
    Run (9217);
    Run (9216);
    gPlayState = 0;
    EXPECT_EQ (m_dialogs, 0);
    EXPECT_EQ (SavedBytes (s), before);
}

TEST_F (InsertMeasureTest, AFailedSnapshotChangesNothing)
{
    CScore* s = Open (4, {}, 1);
    const juce::MemoryBlock before = SavedBytes (s);
    const int undo = s->GetUndoCount();
    CScoreTask::FailCopyAfter (0);
    Run (9217);
    CScoreTask::FailCopyAfter (-1);
    EXPECT_EQ (SavedBytes (s), before);
    EXPECT_EQ (s->GetUndoCount(), undo);
}

// An insertion or deletion moves every later measure, but its step holds the measures it
// changed and the track bars it added or took out, not a copy of every track: no more than
// the measure array and two columns of track bars. Undo and redo still give back the same bytes.
TEST_F (InsertMeasureTest, AStepHoldsTheMeasuresItChangedNotTheTracks)
{
    struct TCase
    {
        const char* what;
        int cmd, cursorBar;
        int bars; // after the edit
    };
    const TCase cases[] = {
        { "before a middle measure", 9217, 24, 49 },
        { "before the first", 9217, 0, 49 },
        { "after the last", 9218, 47, 49 },
        { "a middle measure deleted", 9219, 24, 47 },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.what);
        CScore* s = OpenBuilt (10, 48, c.cursorBar, FillWithQuarterNotes);
        size_t measureBytes = 0, columnBytes = 0;
        for (int b = 0; b < s->GetNumBars(); ++b)
            measureBytes += sizeof (CBar) + (s->GetBar (b)->m_pItems != nullptr ? s->GetBar (b)->m_pItems->getSize() : 0);
        for (int t = 0; t < s->GetNumTracks(); ++t)
            columnBytes += sizeof (CTrkBar) + s->GetTrkBar (t, 0)->m_pItems->getSize();
        const size_t trackBarBytes = columnBytes * (size_t) s->GetNumBars();
        const juce::MemoryBlock before = SavedBytes (s);
        const int steps = s->GetUndoCount();
        Run (c.cmd); // the deletion's dialog opens on the cursor's measure
        ASSERT_EQ (s->GetNumBars(), c.bars);
        ASSERT_EQ (s->GetUndoCount(), steps + 1);
        CheckUndoRedo (s, before); // the step keeps its changes only from the first undo on
        EXPECT_LT (s->GetUndoEntry (steps)->GetSavedBytes(), measureBytes + 2 * columnBytes)
            << "the track bars hold " << trackBarBytes;
    }
}

// The stored fixture (written by bench/make_spanners_keys): hairpins from measure 2 to 9 and 3
// into 6, a tie from 4 into 5 in both tracks, key changes at 3 and 6.
TEST_F (InsertMeasureTest, DeletingFromTheSpannersAndKeysFixture)
{
    const auto open = [this] {
        const juce::File f = File ("spanners-keys.kstx");
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/spanners-keys.kstx").copyFileTo (f));
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        gActiveScore->Recalc (ProgramLayoutContext (gActiveScore));
        gDocManager.SetCurrentPosition (true, 0, 0, 0);
        return gActiveScore;
    };
    CScore* s = open();
    ASSERT_EQ (s->GetNumBars(), 10);
    ASSERT_EQ (Hairpins (s, 1).size(), 1u);
    ASSERT_EQ (Hairpins (s, 2).size(), 1u);
    for (int t = 0; t < 2; ++t)
    {
        ASSERT_EQ (LiveCount (s, t, 3, TIE_OBJ), 1) << t;
        ASSERT_EQ (LiveCount (s, t, 5, KEYSIG_OBJ), 1) << t;
        ASSERT_EQ (LiveCount (s, t, 7, KEYSIG_OBJ), 0) << t;
    }
    const juce::MemoryBlock before = SavedBytes (s);
    Run (9219, [] (CAddBarDlg& d) {
        Type (d.m_from, 5, d);
        Type (d.m_to, 7, d);
    });
    ASSERT_EQ (s->GetNumBars(), 7);
    EXPECT_EQ (Hairpins (s, 1)[0]->GetEndBar(), 4) << "measure 2 to 9 now ends 3 measures earlier, in 6";
    EXPECT_EQ (Hairpins (s, 2)[0]->GetEndBar(), 1) << "cut at the end of measure 4";
    EXPECT_EQ (Hairpins (s, 2)[0]->GetEndSlot(), 1023);
    for (int t = 0; t < 2; ++t)
    {
        EXPECT_EQ (LiveCount (s, t, 3, TIE_OBJ), 0) << "the tie into the range is gone, track " << t;
        EXPECT_EQ (LiveCount (s, t, 4, KEYSIG_OBJ), 1) << "measure 6's key starts measure 8, now 5, track " << t;
    }
    CheckUndoRedo (s, before);
    CloseAllUnsaved();

    // only measure 4 goes: the key of measure 3 lies before it and adds nothing
    s = open();
    Run (9219, [] (CAddBarDlg& d) {
        Type (d.m_from, 4, d);
        Type (d.m_to, 4, d);
    });
    ASSERT_EQ (s->GetNumBars(), 9);
    for (int t = 0; t < 2; ++t)
        EXPECT_EQ (LiveCount (s, t, 3, KEYSIG_OBJ), 0) << t;
}
