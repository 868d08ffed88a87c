// The inspector over the main view's open score: its tabs, the "Edit Track" step, the track
// page's names, staff styles, show options, voice table, panes, tuning and drum map, and the
// articulation and expression pages.
#include "../views/MainViewFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "../items/NoteFixture.h"
#include "../tasks/TaskTestFixture.h"
#include "../playback/RecordingHub.h"
#include "TestPaths.h"
#include "app/BeepCount.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "dialogs/CPickImage.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "libraries/InstrumentTable.h"
#include "panels/CArticulationPanel.h"
#include "panels/CExpressionPanel.h"
#include "panels/CInfoPanel.h"
#include "panels/CTrackInfoPanel.h"
#include "panels/CTrackInfoTask.h"
#include "libraries/TabTunings.h"
#include "items/TMark.h"
#include "libraries/CExpressionLib.h"
#include "panels/CDragExprFrame.h"
#include "playback/CNoteOffTimer.h"
#include "score/TPlayback.h"
#include "tasks/CTablatureTask.h"
#include "tasks/CTaskRunner.h"
#include "tasks/SavedRecords.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "views/ExpressionMenu.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

namespace
{
// Drives the inspector's pages against a score that Open builds, saves and opens again, then
// checks the track data, the undo steps and the controls. Handlers are mostly called directly
// after a control has been set silently, and Type and Press stand in for keyboard and mouse. The
// pages edit gActiveScore through the global panels, so Open refreshes the inspector before a test
// goes on. Many tests compare the saved form of the document before an edit and after its undo,
// which covers the whole score and not just the edited field.
class InfoPanelTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        ASSERT_NE (gInfoPanel, nullptr);
        ASSERT_NE (gTrackInfoPanel, nullptr);
        // Tests read page positions after a tab slide, so the inspector needs a real size.
        gInfoPanel->setSize (300, 660);
    }
    static CTrackInfoPanel& Track() { return *gTrackInfoPanel; }
    // A score of `tracks` one-staff tracks (T0, T1 ...) with a quarter note on each staff of
    // each track in bar 0; `extra` changes it before it is saved and opened.
    CScore* Open (int tracks, const std::function<void (CScore&)>& extra = {}, int bars = 2)
    {
        // This score lives only until it is saved. The caller gets the reopened one, so pointers
        // taken inside `extra` must not be kept.
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, bars, true));
        for (int t = 0; t < tracks; ++t)
            s.GetTrack (t)->SetName ("T" + juce::String (t));
        // Runs after the naming, so it can replace the names; one test clears a name this way.
        if (extra)
            extra (s);
        // The counter gives each score opened in one test its own file.
        const juce::File f = File ("Inspector" + juce::String (m_opened++) + ".kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        gInfoPanel->Refresh();
        return gActiveScore;
    }
    // A quarter note at a clock on one staff of a track bar.
    static void AddNote (CScore& s, int track, int bar, int staff, int clock, int pitch)
    {
        CTrkBar* tb = s.GetTrkBar (track, bar);
        auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
        TInsertRecord rec;
        rec.clock = clock;
        // Scales the 1920 clocks of a measure to 1024 slots, rounding down: clock 240 gives 128,
        // clock 480 gives 256.
        rec.slot = clock * 1024 / 1920;
        rec.staff = staff;
        rec.pitch = pitch;
        n->IBarItemAt (ChainOf (*tb), rec);
        // The note and its head each hold a staff, so both are set; a head left on another staff
        // would disagree with its note.
        n->SetStaff (staff);
        n->GetHead (0)->pitch = (uint8_t) pitch;
        n->GetHead (0)->SetStaff (staff);
    }
    // Live notes of a track per staff.
    static std::vector<int> NotesPerStaff (CScore& s, int track)
    {
        // Three counters are enough for an organ system, the largest style tested.
        std::vector<int> counts (3, 0);
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetTrkBar (track, b)->GetNextItem (it, NOTE_OBJ);)
                ++counts[(size_t) juce::jlimit (0, 2, static_cast<CBarItem*> (it)->GetStaff())];
        return counts;
    }
    // A button pressed and released as the mouse does it, with modifier keys.
    static void Press (CButton& b, juce::ModifierKeys mods = {})
    {
        // The handler reads the modifiers from the button, not from the keyboard, so they have to
        // be set first. The toggle flips before the handler runs, as after a real click; a test
        // that wants a box off therefore sets it on before calling this.
        b.m_mouseDownMods = mods;
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        Track().buttonClicked (&b);
    }
    static void Type (juce::Label& field, const juce::String& text) { field.setText (text, juce::sendNotificationSync); }
    // Gives only the text of the undo command and undoes nothing; CTaskRunner::Undo does that.
    static juce::String Undo (CScore* s) { return CTaskRunner::GetUndoText (*s); }
    int m_opened = 0;
};
} // namespace

// ---- the container

TEST_F (InfoPanelTest, TabsSlideTowardsTheClickedTabAndTheCurrentTabDoesNothing)
{
    Open (2);
    EXPECT_EQ (gInfoPanel->GetTabName (0), "Track");
    EXPECT_EQ (gInfoPanel->GetTabName (2), "Expressions");
    juce::Component* track = gInfoPanel->GetPage (0);
    juce::Component* expressions = gInfoPanel->GetPage (2);
    gInfoPanel->SelectTab (0, true); // the current tab: nothing
    EXPECT_EQ (gInfoPanel->GetCurrentPage(), track);
    gInfoPanel->SelectTab (2, true);
    // The new page is current at once, although it is still on its way in from the side.
    EXPECT_EQ (gInfoPanel->GetCurrentPage(), expressions);
    EXPECT_EQ (gInfoPanel->GetSelectedTab(), 2);
    EXPECT_GT (expressions->getX(), 0) << "comes in from the right";
    gInfoPanel->SelectTab (0, true);
    EXPECT_LT (track->getX(), 0) << "comes back from the left";
    EXPECT_EQ (gInfoPanel->GetCurrentPage(), track);
    // Ends the slides and puts the pages at their final places, so no animation runs on after the
    // test.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
}

// ---- the "Edit Track" step and the name box

TEST_F (InfoPanelTest, NamesAreEditTrackStepsAndUndoShowsTheOldName)
{
    CScore* s = Open (2, [] (CScore& sc) {
        // With no name the box shows one made from the unique id plus one, so id 4 reads "Track
        // 5".
        sc.GetTrack (1)->SetName ({});
        sc.GetTrack (1)->m_uniqueId = 4;
    });
    // Makes track 1 the current one, which the page then shows and edits.
    gDocManager.SetCurrentPosition (false, 1, -1, -1);
    EXPECT_EQ (Track().m_nameEdit.getText(), "Track 5");
    const int steps = s->GetUndoCount();
    Type (Track().m_nameEdit, "Oboe");
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (Undo (s), "Undo Edit Track");
    EXPECT_EQ (s->GetTrack (1)->GetName (true), "Oboe");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (Track().m_nameEdit.getText(), "Track 5");
    // typed again unchanged: still a step
    Track().m_nameEdit.showEditor();
    Track().m_nameEdit.hideEditor (false);
    // The new step takes the place of the undone one, so the count is again one above the start.
    // The undo text shows that a step was really made.
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (Undo (s), "Undo Edit Track");
}

TEST_F (InfoPanelTest, ShowNameWithCtrlReachesEveryTrackInOneStep)
{
    CScore* s = Open (3, [] (CScore& sc) {
        // The flag is cleared on all three tracks first, so that switching it on shows on each of
        // them.
        for (int t = 0; t < 3; ++t)
            sc.GetTrack (t)->m_flags &= (uint16_t) ~CTrack::kShowName;
    });
    const int steps = s->GetUndoCount();
    // Ctrl carries the current track's new state to the other tracks, still as one step. The press
    // without Ctrl further down changes track 0 alone.
    Press (Track().m_showNameBox, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    for (int t = 0; t < 3; ++t)
        EXPECT_NE (s->GetTrack (t)->m_flags & CTrack::kShowName, 0) << t;
    Press (Track().m_showNameBox); // off again, on the current track only
    EXPECT_EQ (s->GetUndoCount(), steps + 2);
    EXPECT_EQ (s->GetTrack (0)->m_flags & CTrack::kShowName, 0);
    EXPECT_NE (s->GetTrack (1)->m_flags & CTrack::kShowName, 0);
}

// A step is made before its edit; once the next one comes (or undo) it holds what the edit
// changed: one track's own data, not every track's, measure and system of the score.
TEST_F (InfoPanelTest, ShowNameStepsHoldTheTrackTheyChangedAndUndoToTheSameBytes)
{
    // Twelve tracks of 40 measures make a copy of the whole score far larger than the bound of two
    // tracks' data used below.
    CScore* s = Open (12, {}, 40);
    // Entry i is the document after i steps, with entry 0 the untouched one, so undoing step i
    // must give entry i - 1 and redoing it entry i.
    std::vector<std::string> docs { TaskCheck::Saved (*s) };
    const int steps = s->GetUndoCount();
    for (int i = 0; i < 3; ++i)
    {
        Press (Track().m_showNameBox);
        docs.push_back (TaskCheck::Saved (*s));
    }
    ASSERT_EQ (s->GetUndoCount(), steps + 3);
    const size_t bound = 2 * SavedRecords::kTrackDataBytes;
    // Leaves out the third step, which is cut down only once another step or an undo follows; it
    // is measured after the undo loop.
    for (int i = steps; i < steps + 2; ++i)
        EXPECT_LT (s->GetUndoEntry (i)->GetSavedBytes(), bound) << "step " << i - steps;
    for (int i = 3; i > 0; --i)
    {
        CTaskRunner::Undo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), docs[(size_t) i - 1])) << "undo to " << i - 1;
    }
    EXPECT_LT (s->GetUndoEntry (steps + 2)->GetSavedBytes(), bound) << "the last step, once undone";
    for (int i = 1; i <= 3; ++i)
    {
        CTaskRunner::Redo (*s);
        EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), docs[(size_t) i])) << "redo to " << i;
    }
}

// ---- staff styles

TEST_F (InfoPanelTest, StaffStylesKeepOrDeleteTheStavesTheyLose)
{
    struct TCase
    {
        const char* what;
        int from, to;
        std::vector<int> kept;
    };
    const TCase cases[] = {
        { "organ to normal", 2, 0, { 1, 0, 0 } },
        { "piano to normal", 1, 0, { 1, 0, 0 } },
        { "piano to organ", 1, 2, { 1, 1, 0 } },
        { "normal to organ", 0, 2, { 1, 0, 0 } },
        { "organ to piano", 2, 1, { 1, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        CScore* s = Open (1, [&c] (CScore& sc) {
            sc.GetTrack (0)->SetStaffType (c.from, 0, 0, true);
            // Styles 0, 1 and 2 have one, two and three staves, so the style number is also the
            // last staff's index. Each staff gets one note, with pitch 60, 61 or 62.
            for (int staff = 0; staff <= c.from; ++staff)
                AddNote (sc, 0, 0, staff, 0, 60 + staff);
        });
        Track().SetStaffStyle (c.to);
        EXPECT_EQ (s->GetTrack (0)->m_trackType, c.to) << c.what;
        // Notes on staves that go are deleted, not moved to a staff that stays: from organ to
        // normal the counts are 1, 0, 0 and not 3, 0, 0. A staff that is added starts empty.
        EXPECT_EQ (NotesPerStaff (*s, 0), c.kept) << c.what << " " << s->GetTrack (0)->m_trackType;
        // The style change left the score modified, so closing needs an answer to go on without
        // saving.
        answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; }; // closed unsaved
        gDocManager.CloseAll();
        answer = {};
    }
}

TEST_F (InfoPanelTest, TablatureGetsTheDefaultTuningAndComesBackAtSize24)
{
    CScore* s = Open (1);
    CTrack* t = s->GetTrack (0);
    Track().SetStaffStyle (4);
    ASSERT_EQ (t->m_trackType, 4);
    EXPECT_EQ (t->m_numStrings, 6);
    // Strings count from the highest down: string 0 is 76 and string 5 is 52.
    const std::vector<int> guitar { 76, 71, 67, 62, 57, 52 };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (t->GetTuning (k), guitar[(size_t) k]) << k;
    EXPECT_EQ (t->m_tablatureSize, 30);
    Track().SetStaffStyle (0);
    EXPECT_EQ (t->m_staffSize, 24);
    // a C-clef track made a normal staff gets treble clefs
    t->SetStaffType (0, 5, 5, true);
    // The track already has style 0, so choosing it again must not be skipped: this is what resets
    // both clefs from 5 to 0.
    Track().SetStaffStyle (0);
    EXPECT_EQ (t->GetClef(), 0);
    EXPECT_EQ (t->GetTransposedClef(), 0);
}

TEST_F (InfoPanelTest, PianoSystemUndoneBeforeATablatureCompanionRestoresTheDocument)
{
    // The second track is a tablature with its own strings and tuning, so the comparison after
    // undo also shows whether the new staff above disturbed its neighbour.
    CScore* s = Open (2, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, 0, 64);
        sc.GetTrack (1)->SetStaffType (4, 13, 13, true);
        sc.GetTrack (1)->SetDefaultTunings();
    });
    const std::string before = TaskCheck::Saved (*s);
    Track().SetStaffStyle (1);
    EXPECT_EQ (s->GetTrack (0)->m_trackType, 1);
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
    EXPECT_TRUE (Track().m_normalBtn.getToggleState()) << "the inspector shows the restored track";
}

// ---- show page

TEST_F (InfoPanelTest, ShowBoxesWriteTheirFlagsAndCtrlMakesOneStep)
{
    CScore* s = Open (3);
    // "Staff clefs" is the inverted hideSingleClefs bit
    ASSERT_NE (Track().m_showBoxes[7], nullptr);
    // Switched on first because the press flips it: the box ends up off, and the hide bit is set.
    Track().m_showBoxes[7]->setToggleState (true, juce::dontSendNotification);
    Press (*Track().m_showBoxes[7]);
    EXPECT_NE (s->GetTrack (0)->m_staffFlags & CTrack::kHideSingleClefs, 0);
    const int steps = s->GetUndoCount();
    Track().m_showBoxes[0]->setToggleState (true, juce::dontSendNotification);
    Press (*Track().m_showBoxes[0], juce::ModifierKeys::ctrlModifier); // "Bar lines" off everywhere
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ (s->GetTrack (t)->m_staffFlags & CTrack::kDrawBarline, 0) << t;
    // One undo has to bring the flag back on all three tracks, since Ctrl put them in one step.
    CTaskRunner::Undo (*s);
    for (int t = 0; t < 3; ++t)
        EXPECT_NE (s->GetTrack (t)->m_staffFlags & CTrack::kDrawBarline, 0) << t;
}

TEST_F (InfoPanelTest, FlatBeamsRebeamsTheTrackAndUndoRestoresIt)
{
    CScore* s = Open (1, [] (CScore& sc) {
        // Four notes 240 clocks apart with pitches 60, 63, 66 and 69. The line rises, so a flat
        // beam has to differ from a slanted one.
        for (int i = 0; i < 4; ++i)
            AddNote (sc, 0, 0, 0, 240 * i, 60 + 3 * i);
    });
    const std::string before = TaskCheck::Saved (*s);
    Track().m_showBoxes[6]->setToggleState (false, juce::dontSendNotification);
    Press (*Track().m_showBoxes[6]);
    EXPECT_NE (s->GetTrack (0)->m_staffFlags & CTrack::kDrawFlatBeams, 0);
    EXPECT_EQ (Undo (s), "Undo Edit Track");
    // Beaming is stored in the notes, not in the track flag, so the undo has to restore more than
    // the flag for the documents to match.
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));
}

// ---- panes

TEST_F (InfoPanelTest, StaffMarkerTogglesTheLineInTheTrackAndEverySystem)
{
    CScore* s = Open (1);
    CTPStaffBox& box = Track().m_staffBox;
    box.setSize (252, 140);
    juce::Image image (juce::Image::ARGB, 252, 140, true);
    juce::Graphics g (image);
    box.paint (g); // the markers are placed by painting
    const auto p = box.m_lineCells[3].getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // A press made by hand with the box as both target and origin, so the point is in the box's
    // own coordinates.
    box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                     0, 0, 0, 0, 0, &box, &box, now, p, now, 1, false));
    EXPECT_NE (s->GetTrack (0)->m_lineMap & 0x1000, 0);
    ASSERT_GT (s->GetLineCount(), 0);
    // Each system's staff keeps its own line map besides the track's, so both have to change or
    // the drawn systems would still show the old lines.
    for (int i = 0; i < s->GetLineCount(); ++i)
        EXPECT_NE (s->GetLine (i)->GetStaff (0)->m_lineMap & 0x1000, 0) << i;
    EXPECT_TRUE (s->m_bModified);
}

TEST_F (InfoPanelTest, StemClickSetsTheVoicesDirectionAsAStep)
{
    CScore* s = Open (1);
    int voice = -1, dir = -1;
    EXPECT_FALSE (CStemPanel::StemHit ({ 210, 5 }, voice, dir)) << "above the first row";
    const int steps = s->GetUndoCount();
    // At x 210, y 5 misses while y 20 hits and gives entry 4 direction 1.
    Track().StemClicked ({ 210, 20 });
    EXPECT_EQ (s->GetTrack (0)->GetStemDir (4), 1);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
}

TEST_F (InfoPanelTest, ImageChooserAnswersRowPlusOneOrMinusOne)
{
    CScore* s = Open (1);
    int chosenRow = -1;
    // Called while the chooser is up: it double-clicks cell 12 inside the dialog and hands back
    // the result the dialog then holds. Requests from anything but the chooser get an empty
    // answer.
    answer = [&] (const TModalRequest& r) {
        auto* chooser = dynamic_cast<CPickImage*> (r.component);
        if (chooser == nullptr)
            return TModalAnswer {};
        EXPECT_EQ (gTrackImageRows.GetCount(), 74);
        auto& pane = chooser->m_pane;
        const auto p = CPickImage::CImagePane::CellBounds (12).getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const auto event = [&] (juce::ModifierKeys m, int clicks) {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, m, 0, 0, 0, 0, 0, &pane, &pane, now,
                                     p, now, clicks, false);
        };
        pane.mouseDown (event (juce::ModifierKeys::leftButtonModifier, 2));
        pane.mouseUp (event ({}, 2));
        chosenRow = pane.m_selectedRow;
        return TModalAnswer { chooser->m_endResult, {} };
    };
    const int result = RunPickImage (-1, {});
    ASSERT_EQ (gTrackImageRows.GetCount(), 74);
    // A choice comes back as the table row plus one, and the cell number first has to go through
    // gTrackImageRows, as cells and table rows are numbered apart.
    EXPECT_EQ (result, gTrackImageRows[12] + 1);
    EXPECT_EQ (chosenRow, gTrackImageRows[12]);
    EXPECT_EQ (GetInstrumentImageName (chosenRow), "Flute_01_png");
    // every picture the chooser shows is in the program, under the table's name
    for (int k = 0; k < gTrackImageRows.GetCount(); ++k)
    {
        const juce::Image picture = GetInstrumentImage (gTrackImageRows[k]);
        EXPECT_TRUE (picture.isValid()) << GetInstrumentImageName (gTrackImageRows[k]);
        EXPECT_LE (picture.getWidth(), CPickImage::CImagePane::kCell) << GetInstrumentImageName (gTrackImageRows[k]);
    }
    // A dismissed chooser gives -1 and must leave the track's flags as they were.
    answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
    const uint16_t flags = s->GetTrack (0)->m_flags;
    EXPECT_EQ (RunPickImage (-1, {}), -1);
    EXPECT_EQ (s->GetTrack (0)->m_flags, flags);
}

TEST_F (InfoPanelTest, TheFrenchGroupCaptionIsItsOwn)
{
    const int language = gPrefs.m_language;
    gPrefs.m_language = 1;
    EXPECT_EQ (CTPGroupBox::Caption (2), "Groupe:");
    // Put back because the preferences are shared by the tests. The check that follows needs the
    // starting language to be English.
    gPrefs.m_language = language;
    EXPECT_EQ (CTPGroupBox::Caption (2), "Group:");
}

// ---- tunings

TEST_F (InfoPanelTest, TuningTableLooksUpRowsAndNames)
{
    // None of these rows has a tuning, and the lookups answer with an empty name and no strings.
    for (int row : { 29, -1, 1000 })
    {
        EXPECT_EQ (GetTabTuningName (row), "") << row;
        EXPECT_EQ (GetTabTuningStrings (row), 0) << row;
    }
    int32_t pitches[8] {}, octave = 0;
    GetTabTuning (25, pitches, octave);
    EXPECT_EQ (octave, 0);
    EXPECT_EQ (pitches[3], 55);
    CScore* s = Open (1);
    CTrack* t = s->GetTrack (0);
    t->m_numStrings = 6;
    const int guitar[6] = { 76, 71, 67, 62, 57, 52 };
    for (int k = 0; k < 6; ++k)
        t->SetTuning (k, guitar[k]);
    EXPECT_EQ (FindTabTuning (*t), 16);
    // The pitches still fit row 16, but a tuning is matched on the string count too, so seven
    // strings find nothing.
    t->m_numStrings = 7;
    EXPECT_EQ (FindTabTuning (*t), -1);
}

TEST_F (InfoPanelTest, ChoosingDropDTunesTheTrackAndACapoOnANotationTrackBeeps)
{
    CScore* s = Open (1);
    Track().UpdateTypePage();
    // The id is set silently and the handler called directly. Drop D differs from the standard
    // tuning in its lowest string, 50 instead of 52.
    Track().m_tuningCombo.setSelectedId (19, juce::dontSendNotification); // "Guitar Drop D"
    Track().comboBoxChanged (&Track().m_tuningCombo);
    CTrack* t = s->GetTrack (0);
    EXPECT_EQ (t->m_numStrings, 6);
    EXPECT_EQ (t->GetTuning (5), 50);
    EXPECT_EQ (Undo (s), "Undo Edit Track");
    // The beep counter runs on through the program, so only the difference counts. The refused
    // capo also has to leave the field showing the track's own value.
    const int beeps = GetBeepCount();
    Type (Track().m_capoNum, "3");
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_EQ (Track().m_capoNum.GetValue(), t->m_capo);
}

TEST_F (InfoPanelTest, TheDefaultLowestFretIsTheConversionsSettingNotAStep)
{
    CScore* s = Open (1);
    Track().UpdateTypePage();
    const int steps = s->GetUndoCount();
    // The fret goes to a global setting and not to the score: 7 is taken as it is and 40 is cut to
    // 26, with no step and no modified mark.
    Type (Track().m_lowFretNum, "7");
    EXPECT_EQ (gTabLowestFret, 7);
    Type (Track().m_lowFretNum, "40");
    EXPECT_EQ (gTabLowestFret, 26) << "the field's range";
    EXPECT_EQ (s->GetUndoCount(), steps);
    EXPECT_FALSE (s->m_bModified);
    gTabLowestFret = 3;
    Track().UpdateTypePage();
    EXPECT_EQ (Track().m_lowFretNum.GetValue(), 3) << "the page shows the setting";
    // The setting is global, so it is put back to 0 for the tests that follow.
    gTabLowestFret = 0;
}

TEST_F (InfoPanelTest, AStringAFrettedNoteNeedsCannotBeRemoved)
{
    CScore* s = Open (1, [] (CScore& sc) {
        CTrack* t = sc.GetTrack (0);
        t->SetStaffType (4, 13, 13, true);
        t->SetDefaultTunings();
        AddNote (sc, 0, 0, 0, 0, 47); // lowest string's pitch minus five: on no string once it goes
        // The cast relies on the added note being the first item of the measure.
        CHead* h = static_cast<CNote*> (sc.GetTrkBar (0, 0)->GetFirstItem())->GetHead (0);
        h->SetHeadTypeBits (32 + 47 - 40);
    });
    CTrack* t = s->GetTrack (0);
    const int strings = t->m_numStrings;
    const int beeps = GetBeepCount();
    const int steps = s->GetUndoCount();
    // Three strings would leave 76, 71 and 67, all above the note's 47. The refusal has to be
    // complete: one beep, the old string count and no step.
    Type (Track().m_numStringsNum, "3");
    EXPECT_EQ (GetBeepCount(), beeps + 1);
    EXPECT_EQ (t->m_numStrings, strings);
    EXPECT_EQ (s->GetUndoCount(), steps);
}

// ---- drum map

TEST_F (InfoPanelTest, DrumStaffPicksEntriesAndADragMovesOneEntryInOneStep)
{
    // An x left of the first entry or right of the last gives -1. Staff positions are clamped
    // instead: far above gives 10, far below gives -10.
    EXPECT_EQ (CDrumStaff::EntryAt (30), 0);
    EXPECT_EQ (CDrumStaff::EntryAt (1172), -1);
    EXPECT_EQ (CDrumStaff::EntryAt (10), -1);
    EXPECT_EQ (CDrumStaff::StaffPosAt (-200, 100), 10);
    EXPECT_EQ (CDrumStaff::StaffPosAt (400, 100), -10);
    CScore* s = Open (1, [] (CScore& sc) {
        sc.GetTrack (0)->SetStaffType (3, 11, 11, true);
        sc.GetTrack (0)->LoadDefaultDrumMap();
    });
    CTrack* t = s->GetTrack (0);
    Track().m_curDrumPart = 0;
    const std::string before = TaskCheck::Saved (*s);
    const int steps = s->GetUndoCount();
    CDrumStaff& staff = Track().m_drumStaff;
    const auto now = juce::Time::getCurrentTime();
    // x stays at 30, which is entry 0, so only the height changes during the drag.
    const auto event = [&] (int y, juce::ModifierKeys m) {
        const juce::Point<float> p (30.0f, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, m, 0, 0, 0, 0, 0, &staff, &staff, now, p,
                                 now, 1, false);
    };
    staff.mouseDown (event (50, juce::ModifierKeys::leftButtonModifier));
    staff.mouseDrag (event (30, juce::ModifierKeys::leftButtonModifier));
    // Far above the staff, so the position stops at 10. Both moves belong to the step of this one
    // drag.
    staff.mouseDrag (event (-300, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (t->GetDrumStaffPos (0), 10);
    EXPECT_EQ (s->GetUndoCount(), steps + 1) << "one step for the drag";
    CTaskRunner::Undo (*s);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*s), before));

    // entry 2 takes entry 5's pitch: they swap
    t = s->GetTrack (0); // undo put the saved track records back
    const int p2 = t->GetDrumPitch (2), p5 = t->GetDrumPitch (5);
    // The two entries trade pitches, so no pitch ends up on two entries and none is lost.
    Track().SetDrumPitch (2, p5);
    EXPECT_EQ (t->GetDrumPitch (2), p5);
    EXPECT_EQ (t->GetDrumPitch (5), p2);
}

// ---- voice table

TEST_F (InfoPanelTest, VoiceTableCellsAndValues)
{
    CScore* s = Open (1, [] (CScore& sc) {
        CTrack* t = sc.GetTrack (0);
        t->m_numVoices = 2;
        t->m_voices[1].volume = -1;
    });
    EXPECT_EQ (CVoicePanel::CellText (5, 1), "-") << "an unset volume";
    EXPECT_EQ (CVoicePanel::ColumnAt (17), 0);
    // The six columns before it are 289 wide together, so x 290 lies in column 6. Past the last
    // column the answer is kNumColumns, not -1.
    EXPECT_EQ (CVoicePanel::ColumnAt (18 + 18 + 18 + 36 + 163 + 36 + 1), 6);
    EXPECT_EQ (CVoicePanel::ColumnAt (700), CVoicePanel::kNumColumns);
    CTrack* t = s->GetTrack (0);
    // Takes the stored value, which counts from 0, not the number the cell shows.
    CVoicePanel::ApplyValue (3, 0, 2, false); // "Chan" shows 3
    EXPECT_EQ (t->GetChannel (0), 2);
    CVoicePanel::ApplyValue (6, 0, 74, false);
    EXPECT_EQ (t->GetPan (0), 74);
    // Pan is shown relative to the centre at 64, so a stored 74 reads 10.
    EXPECT_EQ (CVoicePanel::CellText (6, 0), "10");
    EXPECT_TRUE (s->m_bModified);
    // the voice count clamps, and the table is 20 + 16 per voice high
    for (auto [typed, voices] : { std::pair { "0", 1 }, std::pair { "12", 8 }, std::pair { "3", 3 } })
    {
        Type (Track().m_numVoicesNum, typed);
        EXPECT_EQ (t->m_numVoices, voices) << typed;
        EXPECT_EQ (Track().m_voicePanel.getHeight(), 20 + 16 * voices) << typed;
    }
}

TEST_F (InfoPanelTest, AHeldPanCellShowsTheValueMenuInEightColumns)
{
    Open (1);
    CVoicePanel& table = Track().m_voicePanel;
    int items = 0;
    answer = [&items] (const TModalRequest& r) {
        if (r.menu != nullptr)
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                ++items;
        // Menu ids are one above the value they stand for, so 75 stores 74.
        return TModalAnswer { 75, {} }; // the item showing 10
    };
    // These two globals name the pressed cell. Setting them and calling the timer's callback
    // stands in for holding the mouse down.
    gVoiceEditColumn = 6;
    gVoiceEditVoice = 0;
    table.timerCallback();
    EXPECT_EQ (items, 128);
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetPan (0), 74);
}

// ---- articulations

TEST_F (InfoPanelTest, ArticulationPaneTremoloStartsAndDurationClamps)
{
    CScore* s = Open (1);
    CArticulationPanel& page = gInfoPanel->GetArticulationPage();
    CMarkPlaybackPane& pane = page.m_pane;
    for (auto [row, start] : { std::pair { 20, 2 }, std::pair { 22, 4 }, std::pair { 3, 2 } })
    {
        page.handleCommandMessage (row);
        // Record and field are zeroed first, so ticking the box has to supply the starting count,
        // which depends on the row: 4 for row 22, 2 for rows 20 and 3.
        pane.m_pRecord->tremolo = 0;
        pane.m_repeats.SetValue (0);
        pane.m_tremoloBox.setToggleState (true, juce::dontSendNotification);
        pane.buttonClicked (&pane.m_tremoloBox);
        EXPECT_EQ (pane.m_repeats.GetValue(), start) << row;
    }
    page.handleCommandMessage (9); // staccato
    // Durations stay within 1 to 200: 300 is stored as 200 and 0 as 1.
    for (auto [typed, stored] : { std::pair { "300", 200 }, std::pair { "0", 1 } })
    {
        Type (pane.m_duration, typed);
        EXPECT_EQ (s->GetTrack (0)->m_articulations.entries[9].durValue, stored) << typed;
    }
}

TEST_F (InfoPanelTest, AJazzCellEditsItsTableEntryWhichIsSaved)
{
    CScore* s = Open (1);
    CArticulationPanel& page = gInfoPanel->GetArticulationPage();
    page.m_table.m_bJazz = true;
    // Three numberings meet here: cell 3 of the jazz page is articulation 29, whose playback is
    // entry 27 of the track's table.
    page.handleCommandMessage (3);
    EXPECT_EQ (gCurArticulation, 29);
    Type (page.m_pane.m_velocity, "-77");
    EXPECT_EQ (s->GetTrack (0)->m_articulations.entries[27].velValue, -77);
    const juce::File f = File ("jazz.kstx");
    ASSERT_EQ (s->Save (f.getFullPathName()), 0);
    CScore reopened;
    ASSERT_EQ (reopened.Open (f, gArtist, {}), 0);
    EXPECT_EQ (reopened.GetTrack (0)->m_articulations.entries[27].velValue, -77);
    // Both globals point at the open score again before `reopened` goes out of scope, so neither
    // can be left on a dead score.
    gActiveScore = gMainScore = s;
    page.m_table.m_bJazz = false;
}

TEST_F (InfoPanelTest, EveryCellEditsTheEntryThatPlaysItsMark)
{
    // the cell's mark, the entry it edits and the entry that plays that mark agree
    int rows = 0;
    for (int row = 0; row <= 37; ++row, ++rows)
    {
        const int type = ArticulationToMarkType (row);
        // Checked before use, because the type is the input of the next lookup. Two separate ways
        // from a cell to a playback entry have to agree: straight through its row, and through its
        // mark type.
        ASSERT_GE (type, 0) << row;
        EXPECT_EQ (MarkTypeToPlaybackIndex (type), ArticulationToTableIndex (row)) << row;
    }
    EXPECT_EQ (rows, 38);

    // a jazz mark placed after the edit plays it
    CScore* s = Open (1, [] (CScore& sc) { AddNote (sc, 0, 0, 0, 0, 64); });
    CArticulationPanel& page = gInfoPanel->GetArticulationPage();
    page.m_table.m_bJazz = true;
    page.handleCommandMessage (3);
    Type (page.m_pane.m_velocity, "-77");
    page.m_table.m_bJazz = false;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, NOTE_OBJ));
    TMark mark {};
    // Initialising the mark fills in the playback from the track's table, so the -77 typed on the
    // page arrives in it. Articulation 29 is mark type 73.
    static_cast<CNote*> (it)->InitMark (s->GetTrack (0), &mark, ArticulationToMarkType (29), 0);
    EXPECT_EQ (mark.type, 73);
    EXPECT_EQ (mark.playback.velValue, -77);
}

TEST_F (InfoPanelTest, ApplyCopiesThePlaybackIntoEveryMarkOfTheKindAsOneStep)
{
    CScore* s = Open (1, [] (CScore& sc) {
        AddNote (sc, 0, 0, 0, 0, 64);
        AddNote (sc, 0, 1, 0, 0, 65);
    });
    CArticulationPanel& page = gInfoPanel->GetArticulationPage();
    page.handleCommandMessage (9);
    const int steps = s->GetUndoCount();
    // The result is the number of marks changed; with none found no step may be recorded.
    EXPECT_EQ (page.ApplyToMarks(), 0);
    EXPECT_EQ (s->GetUndoCount(), steps) << "no staccato: no step";
    for (int b = 0; b < 2; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        CScoreItem* it = nullptr;
        ASSERT_TRUE (tb->GetNextItem (it, NOTE_OBJ));
        TMark mark {};
        mark.Init (ArticulationToMarkType (9), 0, s->MusicFont());
        // Added straight to the note, so this makes no undo step and the count below still starts
        // from `steps`.
        static_cast<CNote*> (it)->AddMark (*tb, &mark);
    }
    gArticulationPlayback[9].velValue = 55;
    // The marks are in two measures, so the count of 2 shows that the search goes through the
    // score, while both changes share one step.
    EXPECT_EQ (page.ApplyToMarks(), 2);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (Undo (s), "Undo Add Mark");
}

// ---- expressions

TEST_F (InfoPanelTest, ALibraryExpressionOnACustomSlotIsOneStepAndUndoRestoresIt)
{
    CScore* s = Open (1);
    // The library is global, so it is copied here and put back at the end; in between it holds
    // just the one entry.
    const CExpressionLib saved = gExpressionLib;
    gExpressionLib.Clear();
    TExpressionDef def;
    def.SetName ("con sordino");
    gExpressionLib.Add (def);
    CExpressionPanel& page = gInfoPanel->GetExpressionPage();
    page.Refresh();
    EXPECT_EQ (page.m_exprButtons[8].getButtonText(), "custom 1");
    const int steps = s->GetUndoCount();
    // Button 8 is the first custom slot. The item number counts from kFirstExpressionItem, so that
    // constant itself means library entry 0.
    page.CopyExpression (8, kFirstExpressionItem); // the library's first entry
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (Undo (s), "Undo Copy expression");
    EXPECT_EQ (page.m_exprButtons[8].getButtonText(), gExpressionLib[0].GetName());
    CTaskRunner::Undo (*s);
    EXPECT_EQ (page.m_exprButtons[8].getButtonText(), "custom 1");
    gExpressionLib = saved;
}

TEST_F (InfoPanelTest, DraggingAnExpressionButtonCarriesTheTracksPlayback)
{
    CScore* s = Open (1);
    TPlayback pizz {};
    s->GetTrack (0)->GetExpression (3, &pizz);
    pizz.prgSwitch0 = 46;
    pizz.keySwitch0 = 25;
    s->GetTrack (0)->SetExpression (3, &pizz);
    ASSERT_NE (gDragExprFrame, nullptr);
    // Fills the drag frame from the track's slot 3. The numbers are carried as stored, 46 and 25,
    // not lowered by one as when they are sent.
    CExprRadioBtn::PrepareDrag (3);
    EXPECT_EQ (gDragExprFrame->m_expression.GetName(), "pizz");
    EXPECT_EQ (gDragExprFrame->m_expression.playback.prgChg, 46);
    EXPECT_EQ (gDragExprFrame->m_expression.playback.ksPitch, 25);
}

TEST_F (InfoPanelTest, AMiddleClickOnAnExpressionSendsItsSwitchesAndTheKeyOffAfterTenMs)
{
    CScore* s = Open (1, [] (CScore& sc) {
        TPlayback pizz {};
        sc.GetTrack (0)->GetExpression (3, &pizz);
        pizz.prgSwitch0 = 46; // program 45
        pizz.keySwitch0 = 25; // key 24
        pizz.ctrlNum0 = 2;    // controller 1
        pizz.ctrlValue0 = 7;
        sc.GetTrack (0)->SetExpression (3, &pizz);
    });
    CExpressionPanel& page = gInfoPanel->GetExpressionPage();
    // Made after the score is open, so the list holds what the click sends. It is local, so
    // nothing may still be waiting to send when the test ends.
    CRecordingHub hub;
    page.m_exprButtons[3].m_mouseDownMods = juce::ModifierKeys::middleButtonModifier;
    page.buttonClicked (&page.m_exprButtons[3]);
    page.m_exprButtons[3].m_mouseDownMods = {};
    // Finds the first message by the upper half of its status byte, so the channel doesn't matter.
    // A data2 of -1 accepts any value, which program changes need, as they have only two bytes.
    // Returns -1 if there is none.
    const auto find = [&hub] (int kind, int data1, int data2) {
        for (size_t i = 0; i < hub.sent.size(); ++i)
        {
            const auto& b = hub.sent[i].bytes;
            if (b.size() >= 2 && (b[0] & 0xF0) == kind && b[1] == data1 && (data2 < 0 || (b.size() > 2 && b[2] == data2)))
                return (int) i;
        }
        return -1;
    };
    EXPECT_GE (find (0xC0, 45, -1), 0) << hub.Text();
    EXPECT_GE (find (0xB0, 1, 7), 0) << hub.Text();
    // Program, key and controller numbers are stored one higher than they are sent, so key 25 goes
    // out as 24; the controller's value 7 is not shifted.
    const int on = find (0x90, 24, 100);
    ASSERT_GE (on, 0) << hub.Text();
    // The key-off comes from a timer, which needs the message loop to run. The wait ends as soon
    // as it is seen, or after 100 rounds of 5 ms.
    for (int i = 0; i < 100 && find (0x80, 24, -1) < 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    const int off = find (0x80, 24, -1);
    ASSERT_GE (off, 0) << "the key switch is let go";
    EXPECT_GE (hub.sent[(size_t) off].ms - hub.sent[(size_t) on].ms, 10.0);
    EXPECT_EQ (s->GetUndoCount(), 0) << "an audition changes nothing";
    // Empties the timer before the hub goes, so that no late key-off is left over for another
    // test.
    CNoteOffTimer::Get().Flush();
}

// ---- bad input

TEST_F (InfoPanelTest, AnEmptyScoreDisablesEveryControlAndANonNumberChangesNothing)
{
    CScore* s = Open (1);
    const int size = s->GetTrack (0)->m_staffSize, steps = s->GetUndoCount();
    // Text that is no number must neither resize the staff nor make a step.
    Type (Track().m_pointSizeNum, "abc");
    EXPECT_EQ (s->GetTrack (0)->m_staffSize, size);
    EXPECT_EQ (s->GetUndoCount(), steps);
    Track().m_pointSizeNum.SetValue (size);

    CScore empty;
    ASSERT_TRUE (empty.IsEmpty());
    // The empty score is a local object, so gActiveScore has to be set back to `s` before the test
    // ends.
    gActiveScore = &empty;
    gInfoPanel->Refresh();
    EXPECT_FALSE (Track().m_nameBox.isEnabled());
    EXPECT_FALSE (Track().m_tabs->isEnabled());
    for (auto* child : gInfoPanel->GetArticulationPage().getChildren())
        EXPECT_FALSE (child->isEnabled());
    for (auto* child : gInfoPanel->GetExpressionPage().getChildren())
        EXPECT_FALSE (child->isEnabled());
    gActiveScore = s;
    // The controls must come back with a real score, so the disabling is not for good.
    gInfoPanel->Refresh();
    EXPECT_TRUE (Track().m_nameBox.isEnabled());
}

// A track page that goes leaves no pointer to itself behind: the mixer's voice sliders repaint
// through it after the main view that held it has closed.
TEST (TrackInfoPanel, IsForgottenWhenItGoes)
{
    {
        // No main view exists in this plain test, so the global is set by the panel's own
        // constructor and cleared when the inner block ends.
        CTrackInfoPanel panel;
        EXPECT_EQ (gTrackInfoPanel, &panel);
    }
    EXPECT_EQ (gTrackInfoPanel, nullptr);
}
