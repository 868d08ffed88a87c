// Find Item, Find Next and the note and data filters through the document layer, their
// dialogs answered as a person would.
#include "NoteTaskFixture.h"
#include "app/BeepCount.h"
#include "controls/CYesNoCancel.h"
#include "dialogs/CFindDataDlg.h"
#include "dialogs/CNoteFilterDlg.h"
#include "dialogs/DialogSnapshot.h"
#include "score/CData.h"

namespace
{
// Runs the commands with a script standing in for the user. Each dialog that opens has its title
// recorded and is passed to ask if it is a yes-or-no question, otherwise to fill; what these
// return becomes the dialog's result. A test sets them before it sends the command.
struct FindFilterTest : NoteTaskTest
{
    std::function<int (CDialog&)> fill;
    std::function<int (CYesNoCancel&)> ask;
    // Titles in the order the dialogs opened. An empty list therefore shows that a command ran
    // without asking.
    std::vector<juce::String> titles;
    std::unique_ptr<CScopedModalScript> script;

    void SetUp() override
    {
        NoteTaskTest::SetUp();
        // The criteria and the filter are globals that outlive a test, so both are reset before
        // and after each one.
        gFindCriteria = {};
        gNoteFilter = {};
        script = std::make_unique<CScopedModalScript> ([this] (const TModalRequest& r) {
            titles.push_back (r.title);
            // the question at the score's end: No, unless a test answers it
            if (auto* q = dynamic_cast<CYesNoCancel*> (r.component))
                return TModalAnswer { ask ? ask (*q) : (int) CYesNoCancel::kNo, {} };
            auto* dlg = dynamic_cast<CDialog*> (r.component);
            // With no fill set, or for a component that is no CDialog, the result is 0.
            return TModalAnswer { dlg != nullptr && fill ? fill (*dlg) : 0, {} };
        });
    }
    void TearDown() override
    {
        // The script's lambda holds this fixture, so it is removed first, before the rest is torn
        // down.
        script.reset();
        gFindCriteria = {};
        gNoteFilter = {};
        NoteTaskTest::TearDown();
    }
    // Clicks the dialog's own button and returns the result that the click left, so its handler
    // runs as it would for a user.
    static int Done (CDialog& d)
    {
        d.buttonClicked (&d.m_doneBtn);
        return d.m_endResult;
    }
    static void Type (CNumeric& field, CDialog& d, const char* text)
    {
        // The text is set silently and the handler then called directly, so the dialog handles the
        // change once, before Type returns.
        field.setText (text, juce::dontSendNotification);
        d.labelTextChanged (&field);
    }
    static void Tick (CCheckBox& box, CDialog& d)
    {
        // This flips the box, so calling it on a ticked box unticks it.
        box.setToggleState (! box.getToggleState(), juce::dontSendNotification);
        d.buttonClicked (&box);
    }
    std::vector<int> SelectedClocks (int bar)
    {
        std::vector<int> out;
        // A chord counts as soon as one of its heads is selected, and is listed once by its clock.
        for (CNote* n : Notes (bar))
            if (n->HasSelection())
                out.push_back (n->GetClock());
        return out;
    }
    CData* DataIn (int bar, int clock, int type, int d1, int d2)
    {
        auto* d = static_cast<CData*> (Bar (bar)->CreateItem (type, clock));
        d->IBarItem (0, clock, 0);
        d->SetData (d1, d2);
        return d;
    }
};
} // namespace

TEST_F (FindFilterTest, FindItemDialogKeepsOnlyConfirmedCriteria)
{
    Eighths (0, { 0, 240 });
    bool firstLook = true;
    fill = [&firstLook] (CDialog& d) {
        auto& f = dynamic_cast<CFindDataDlg&> (d);
        if (firstLook)
        {
            EXPECT_EQ (f.getWidth(), 730);
            EXPECT_EQ (f.getHeight(), 356);
            EXPECT_EQ (f.m_noteValue.m_selection, 3) << "the eighth";
            EXPECT_FALSE (f.m_noteValue.m_bDotted);
            WriteDialogSnapshot (f, "find-item");
            firstLook = false;
        }
        // Both edits are made before cancelling, so the checks below show that a dialog's changes
        // reach the global criteria only when it is confirmed.
        Tick (f.m_checks[0], f); // "Note"
        Type (f.m_fields[0], f, "61"); // pitch minimum
        f.buttonClicked (&f.m_cancelBtn);
        return f.m_endResult;
    };
    gDocManager.DoCommand (8528, 0);
    ASSERT_EQ (titles.size(), 1u);
    EXPECT_EQ (titles[0], "Find Item");
    EXPECT_FALSE (gFindCriteria.m_bNote) << "Cancel keeps the criteria";
    EXPECT_EQ (gFindCriteria.m_pitchMin, 0);

    // confirmed: the dotted quarter and pitch 61, shown again on reopening
    fill = [] (CDialog& d) {
        auto& f = dynamic_cast<CFindDataDlg&> (d);
        Type (f.m_fields[0], f, "61");
        // Looks for the cell to click by stepping left from the right edge until CellAt answers 7,
        // so the test does not depend on how wide the cells are drawn.
        int x = f.m_noteValue.getWidth() - 1;
        while (x > 0 && f.m_noteValue.CellAt ({ x, 10 }) != 7)
            --x;
        // No real mouse event takes place, so the position of the click has to be stored before
        // the handler is called.
        f.m_noteValue.m_mouseDownPos[0] = x;
        f.m_noteValue.m_mouseDownPos[1] = 10;
        f.buttonClicked (&f.m_noteValue);
        return Done (f);
    };
    gDocManager.DoCommand (8528, 0);
    EXPECT_EQ (gFindCriteria.m_pitchMin, 61);
    EXPECT_EQ (gFindCriteria.m_noteValue, 10) << "the eighth, dotted";
    int shownPitch = 0;
    bool shownDot = false;
    // The third opening changes nothing. It only reads the fields, to show that they are filled
    // from the criteria confirmed before.
    fill = [&] (CDialog& d) {
        auto& f = dynamic_cast<CFindDataDlg&> (d);
        shownPitch = f.m_fields[0].GetValue();
        shownDot = f.m_noteValue.m_bDotted;
        return 0;
    };
    gDocManager.DoCommand (8528, 0);
    EXPECT_EQ (shownPitch, 61);
    EXPECT_TRUE (shownDot);
}

TEST_F (FindFilterTest, FindNextSelectsTheNextMatchAfterTheCursor)
{
    Eighths (0, { 0, 240, 480 });
    Eighths (1, { 0 });
    // Only these two notes get pitch 70, one in each measure, so the search has one match ahead in
    // measure 0 and one in measure 1.
    Notes (0)[1]->GetHead (0)->pitch = 70;
    Notes (1)[0]->GetHead (0)->pitch = 70;
    gFindCriteria.m_bNote = gFindCriteria.m_bPitch = true;
    gFindCriteria.m_pitchMin = 70;
    score->SetCurrentBar (0, 0);
    gDocManager.DoCommand (8529, 0);
    EXPECT_TRUE (titles.empty()) << "Find Next asks nothing";
    EXPECT_EQ (SelectedClocks (0), std::vector<int> { 240 });
    EXPECT_EQ (score->GetCursor().m_bar, 0);
    gDocManager.DoCommand (8529, 0);
    // Each find replaces the selection, so the note found before is no longer selected.
    EXPECT_TRUE (SelectedClocks (0).empty());
    EXPECT_EQ (SelectedClocks (1), std::vector<int> { 0 });
    EXPECT_EQ (score->GetCursor().m_bar, 1);
}

TEST_F (FindFilterTest, FindNextAtTheEndAsksToStartAtTheTop)
{
    // Four measures on two tracks. Seen from measure 2 the only note ahead has pitch 60, below the
    // minimum of 70, so the search must reach the end before it can find either match.
    Make (4, 2);
    NoteIn (1, 0, 240, -6, 70);
    NoteIn (0, 1, 0, -6, 70);
    NoteIn (0, 3, 0, -6, 60);
    gFindCriteria.m_bNote = gFindCriteria.m_bPitch = true;
    gFindCriteria.m_pitchMin = 70;
    std::vector<int> answers; // Yes 1, No -1, for each question in turn
    std::vector<std::array<juce::String, 4>> asked; // heading, message, left and middle buttons
    ask = [&] (CYesNoCancel& q) {
        asked.push_back ({ q.m_heading, q.m_message, q.m_leftBtn.getButtonText(), q.m_middleBtn.getButtonText() });
        EXPECT_EQ (q.m_rightBtn.getParentComponent(), nullptr) << "no third button";
        // at() throws when more questions come than the test has answers for, so a search that
        // keeps asking fails instead of looping for ever.
        const int answer = answers.at (asked.size() - 1);
        q.buttonClicked (answer == CYesNoCancel::kYes ? &q.m_leftBtn : &q.m_middleBtn);
        return q.m_endResult;
    };
    const auto findNext = [&] (std::vector<int> given) {
        answers = given;
        asked.clear();
        titles.clear();
        gDocManager.DoCommand (8529, 0);
        // Also catches the opposite case, where fewer questions were asked than the test expected.
        EXPECT_EQ (asked.size(), given.size());
        EXPECT_EQ (titles, std::vector<juce::String> (given.size(), "Continue"));
    };
    const auto selected = [&] {
        std::vector<std::array<int, 3>> out; // track, bar, clock
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < 4; ++b)
                for (CScoreItem* it = nullptr; Bar (b, t)->GetNextItem (it, 0);)
                    if (it->HasSelection())
                        out.push_back ({ t, b, it->GetClock() });
        return out;
    };
    using Found = std::vector<std::array<int, 3>>;
    score->SetCurrentBar (2, 0);
    const int beeps = GetBeepCount();

    // "No": nothing found, nothing selected, the cursor stays, the range's start at the end
    findNext ({ CYesNoCancel::kNo });
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0][0], "The end of the score was reached!");
    EXPECT_EQ (asked[0][1], "Do you want to start at the top?");
    EXPECT_EQ (asked[0][2], "Yes");
    EXPECT_EQ (asked[0][3], "No");
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_TRUE (selected().empty());
    EXPECT_EQ (score->GetCursor().m_bar, 2);
    EXPECT_EQ (score->GetSelection()->m_start.bar, 3);
    EXPECT_EQ (score->GetSelection()->m_start.clock, 0x7fff);

    // "Yes": from the top, the first match in measure 0 (track 1), then on through the score
    findNext ({ CYesNoCancel::kYes });
    // The search goes measure by measure and through the tracks within each. The note on track 1
    // in measure 0 therefore comes before the one on track 0 in measure 1, which a search track by
    // track would find first.
    EXPECT_EQ (selected(), (Found { { 1, 0, 240 } }));
    EXPECT_EQ (score->GetCursor().m_track, 1);
    EXPECT_EQ (score->GetCursor().m_bar, 0);
    EXPECT_EQ ((int) score->GetCursor().m_clock, 240);
    findNext ({});
    EXPECT_EQ (selected(), (Found { { 0, 1, 0 } }));
    findNext ({ CYesNoCancel::kYes });
    EXPECT_EQ (selected(), (Found { { 1, 0, 240 } })) << "round again";
    EXPECT_EQ (score->GetUndoCount(), 0);

    // nothing matches anywhere: each "Yes" searches the whole score and asks again
    gFindCriteria.m_pitchMin = 100;
    // The cursor is in measure 0 by now. The search from there fails and asks, Yes searches from
    // the top and fails, a second Yes does the same, and No ends it: three questions in one
    // command.
    findNext ({ CYesNoCancel::kYes, CYesNoCancel::kYes, CYesNoCancel::kNo });
    EXPECT_TRUE (selected().empty());
    EXPECT_EQ (score->GetCursor().m_bar, 0) << "the first Yes put the cursor at the top";
}

TEST_F (FindFilterTest, NoteFilterByPitchKeepsTheHeadsInTheRange)
{
    ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 }, { -2, 67 } });
    NoteIn (0, 0, 480, -2, 67);
    // records move as others are made: looked up once all are there
    CNote* chord = Notes (0)[0];
    CNote* other = Notes (0)[1];
    ASSERT_EQ (chord->GetNumParts(), 3);
    Select (chord, 0, 0);
    Select (other, 0, 0);
    fill = [] (CDialog& d) {
        auto& f = dynamic_cast<CNoteFilterDlg&> (d);
        Tick (f.m_pitchBox, f);
        // Both limits belong to the range, so the heads at exactly 60 and 64 stay and 67 goes.
        Type (f.m_fields[0], f, "60");
        Type (f.m_fields[1], f, "64");
        return Done (f);
    };
    gDocManager.DoCommand (8499, 0);
    EXPECT_EQ (gNoteFilter.m_pitchMin, 60);
    EXPECT_EQ (gNoteFilter.m_pitchMax, 64);
    // The filter works on single heads: the chord loses one head from the selection and stays
    // partly selected, while the other note, whose only head is 67, drops out altogether.
    std::vector<int> heads; // pitches of the chord's selected heads
    for (int i = 0; i < chord->GetNumParts(); ++i)
        if (chord->GetHead (i)->IsSelected())
            heads.push_back (chord->GetHead (i)->pitch);
    std::sort (heads.begin(), heads.end());
    EXPECT_EQ (heads, std::vector<int> ({ 60, 64 }));
    EXPECT_TRUE (chord->HasSelection());
    EXPECT_FALSE (other->HasSelection()) << "its only head is out of the range";
    EXPECT_EQ (score->GetUndoCount(), 0);
}

TEST_F (FindFilterTest, NoteFilterByPositionAndArticulations)
{
    struct Case
    {
        const char* what;
        int multiple;
        bool multiples, articulations;
        std::vector<int> kept;
    };
    // Slider value 10 stands for 480 clocks, so of the eighths, 240 apart, every second one stays.
    // Value 0 keeps only the note at clock 0. In the last case articulations are asked for with
    // none of them chosen, and no note passes.
    for (const Case& c : { Case { "beats", 10, true, false, { 0, 480, 960, 1440 } }, Case { "slider 0", 0, true, false, { 0 } },
                           Case { "no articulation box", 0, false, true, {} } })
    {
        SCOPED_TRACE (c.what);
        Make (1, 1);
        Eighths (0, { 0, 240, 480, 720, 960, 1200, 1440, 1680 });
        ASSERT_EQ (Notes (0).size(), 8u);
        // The previous case confirmed its dialog and so changed the global filter; without the
        // reset its boxes would open ticked and Tick would turn them off.
        gNoteFilter = {};
        fill = [&c] (CDialog& d) {
            auto& f = dynamic_cast<CNoteFilterDlg&> (d);
            EXPECT_FALSE (f.m_positionBox.getToggleState());
            Tick (f.m_positionBox, f);
            if (c.multiples)
            {
                f.m_multipleSlider.setValue (c.multiple, juce::sendNotificationSync);
                // Moving the slider to 10 ticks the multiples box by itself. For 0 that does not
                // happen and the box has to be ticked by hand; the check below holds for both.
                if (c.multiple == 0)
                    Tick (f.m_multiplesBox, f);
                EXPECT_TRUE (f.m_multiplesBox.getToggleState());
            }
            if (c.articulations)
                Tick (f.m_articulationsBox, f);
            WriteDialogSnapshot (f, "note-filter");
            return Done (f);
        };
        gDocManager.DoCommand (8499, 0);
        EXPECT_EQ (titles.back(), "Note Filter");
        EXPECT_EQ (SelectedClocks (0), c.kept);
    }
}

TEST_F (FindFilterTest, NoteFilterFieldsAndSlidersOpenQuietly)
{
    // A stored position with its box off: showing the 4 in the dialog must not count as the user
    // moving a control, which would tick the box.
    gNoteFilter.m_position = 4;
    gNoteFilter.m_bPosition = false;
    int typed = 0;
    bool tickedAtOpening = true;
    fill = [&] (CDialog& d) {
        auto& f = dynamic_cast<CNoteFilterDlg&> (d);
        tickedAtOpening = f.m_positionBox.getToggleState() || f.m_work.m_bPosition;
        Type (f.m_fields[2], f, "10"); // duration minimum
        // The dialog edits a working copy, m_work, and Cancel discards it. That is why the typed
        // value shows up here while the global filter still has 120.
        typed = f.m_work.m_durationMin;
        f.buttonClicked (&f.m_cancelBtn);
        return f.m_endResult;
    };
    gDocManager.DoCommand (8499, 0);
    EXPECT_FALSE (tickedAtOpening);
    // The 10 typed is raised to 15, the same duration that slider value 1 gives.
    EXPECT_EQ (typed, 15);
    EXPECT_EQ (gNoteFilter.m_durationMin, 120) << "cancelled";
    // The slider scale is not linear: 1 is 15 clocks, 10 is 480 and 15 is 2880.
    EXPECT_EQ (SliderValueToClocks (10), 480);
    EXPECT_EQ (SliderValueToClocks (15), 2880);
    EXPECT_EQ (SliderValueToClocks (1), 15);
}

TEST_F (FindFilterTest, DataFilterKeepsTheControllerAsked)
{
    DataIn (0, 0, CONTROLLER_OBJ, 7, 100);
    DataIn (0, 480, CONTROLLER_OBJ, 11, 90);
    DataIn (1, 0, CONTROLLER_OBJ, 7, 50);
    Eighths (0, { 960 });
    fill = [] (CDialog& d) {
        auto& f = dynamic_cast<CFindDataDlg&> (d);
        // The same dialog class serves Find Item, where it is 356 high. Its checks and fields are
        // numbered differently here: check 0 is "Controller", where Find Item has "Note".
        EXPECT_EQ (f.getHeight(), 196);
        for (int i : { 0, 1 }) // "Controller", "Number"
            Tick (f.m_checks[i], f);
        Type (f.m_fields[0], f, "7");
        WriteDialogSnapshot (f, "data-filter");
        return Done (f);
    };
    gDocManager.DoCommand (8500, 0);
    EXPECT_EQ (titles.back(), "Data Filter");
    std::vector<std::pair<int, int>> kept; // (number, bar) of the selected controllers
    for (int b = 0; b < 2; ++b)
        for (auto* it : Items (b, CONTROLLER_OBJ))
            if (it->IsSelected())
                kept.push_back ({ static_cast<CData*> (it)->GetData1(), b });
    // Controller 11 is left out, and both 7s are taken although their values, 100 and 50, differ.
    // The test selects nothing beforehand, so the filter has searched the measures by itself.
    EXPECT_EQ (kept, (std::vector<std::pair<int, int>> { { 7, 0 }, { 7, 1 } }));
    EXPECT_TRUE (SelectedClocks (0).empty()) << "notes are not MIDI data";
}

TEST_F (FindFilterTest, TheNotesFilterSelectsTheActiveVoicesNotesOrKeepsTheSelectedOnes)
{
    Eighths (0, { 0, 240 });
    NoteIn (0, 1, 480, -6, 60, 3, 1); // voice 1: not active
    RestIn (1, 0, 3);
    auto* d = static_cast<CBarItem*> (Bar (1)->CreateItem (DYNAMIC_OBJ, 0, true));
    d->IBarItem (0, 0, 0);
    TScoreCursor cursor = score->GetCursor();
    // Narrows the cursor to voice 0, so that the note in voice 1 shows whether the filter respects
    // the active voice.
    cursor.m_voice = 0;
    cursor.m_bAllVoices = false;
    score->SetCursor (cursor);
    ClearSelection();
    gDocManager.DoCommand (8501, -1);
    EXPECT_TRUE (titles.empty()) << "no dialog";
    EXPECT_EQ (SelectedClocks (0), std::vector<int> ({ 0, 240 }));
    EXPECT_FALSE (Notes (1)[0]->HasSelection()) << "voice 1 is not active";
    EXPECT_FALSE (Rests (1)[0]->IsSelected());
    EXPECT_EQ (score->GetUndoCount(), 0);
    // with a selection: only its notes stay
    ClearSelection();
    // A note, a rest and a dynamic are selected together. The same command now narrows this
    // selection, so the eighth at clock 0, which it picked a moment ago, must stay unselected.
    Select (Notes (0)[1], 0, 0);
    Select (Rests (1)[0], 0, 1);
    Select (d, 0, 1);
    gDocManager.DoCommand (8501, -1);
    EXPECT_EQ (SelectedClocks (0), std::vector<int> ({ 240 }));
    EXPECT_FALSE (Rests (1)[0]->IsSelected());
    EXPECT_FALSE (d->IsSelected());
    // "Dynamics" keeps the dynamic alone
    Select (d, 0, 1);
    // The note at 240 is still selected at this point, so the command has something to drop
    // besides the dynamic it keeps.
    gDocManager.DoCommand (8507, -1);
    EXPECT_TRUE (d->IsSelected());
    EXPECT_TRUE (SelectedClocks (0).empty());
    EXPECT_TRUE (gDocManager.GetMissingWork (8501).isEmpty());
}

TEST_F (FindFilterTest, SelectAllAndCurrentTrackSelectWholeTracks)
{
    Make (3, 3);
    // Filled track by track with three notes each, so index / 3 gives the track: index 7 is track
    // 2, measure 1.
    std::vector<CNote*> notes;
    for (int t = 0; t < 3; ++t)
        for (int b = 0; b < 3; ++b)
            notes.push_back (NoteIn (t, b, 480, -2, 60 + t));
    auto selectedTracks = [&] {
        std::vector<int> out;
        // Comparing with the last entry is enough to list each track once, because the notes of a
        // track lie next to each other.
        for (size_t i = 0; i < notes.size(); ++i)
            if (notes[i]->IsSelected() && (out.empty() || out.back() != (int) i / 3))
                out.push_back ((int) i / 3);
        return out;
    };
    auto selectedCount = [&] {
        int n = 0;
        for (CNote* note : notes)
            n += note->IsSelected() ? 1 : 0;
        return n;
    };
    // 8496 takes all tracks wherever the cursor is, and 8497 only the cursor's track, which is why
    // it is run from two different tracks.
    const struct
    {
        int id, cursorTrack;
        std::vector<int> tracks;
    } cases[] = { { 8496, 1, { 0, 1, 2 } }, { 8497, 1, { 1 } }, { 8497, 2, { 2 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ClearSelection();
        score->SetCurrentTrack (c.cursorTrack);
        gDocManager.DoCommand (c.id, -1);
        EXPECT_EQ (selectedTracks(), c.tracks);
        EXPECT_EQ (selectedCount(), 3 * (int) c.tracks.size()) << "every measure of each track";
        // The selection's range has to match the selected notes, from the first selected track to
        // the last.
        EXPECT_EQ (score->GetSelection()->m_start.track, c.tracks.front());
        EXPECT_EQ (score->GetSelection()->m_end.track, c.tracks.back());
        EXPECT_EQ (score->GetUndoCount(), 0);
        EXPECT_TRUE (gDocManager.GetMissingWork (c.id).isEmpty());
    }
}
