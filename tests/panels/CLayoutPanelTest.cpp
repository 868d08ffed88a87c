// The layout panel over the main view's open score: the paper table, the parts page with its
// table, part-list edits and settings pages, the Score tab, the font map and the time code.
#include "../views/MainViewFixture.h"
#include "commands/ProgramLayoutContext.h"
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "controls/CTheme.h"
#include "drawing/SymbolTables.h"
#include "controls/ControlTestUtil.h"
#include "controls/TimeCode.h"
#include "drawing/CArtist.h"
#include "panels/CLayoutPanel.h"
#include "drawing/PaintPaper.h"
#include "panels/layout/CPartsPanel.h"
#include "panels/layout/CScorePanel.h"
#include "panels/layout/PaperSizes.h"
#include "panels/layout/TLayoutSettings.h"
#include "score/CBar.h"
#include "score/CItemBuffer.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainWindow.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "support/QuarterNotes.h"
#include "support/XFocus.h"
#include "tasks/CScoreTask.h"

namespace
{
// Runs the layout panel inside the main view without real input events: the helpers call the
// panel's handlers directly, so a test sees the result as soon as the call returns. LayoutPeerTest
// further down covers the way through the window.
class LayoutPanelTest : public MainViewTest
{
protected:
    // The base set-up must run first, since it is what brings gLayoutPanel and gPartsPanel into
    // being. The panel then gets a fixed 300 by 900 size, because several tests depend on how much
    // room the table and fields have, and tab 1, the parts page, is put in front.
    void SetUp() override
    {
        MainViewTest::SetUp();
        ASSERT_NE (gLayoutPanel, nullptr);
        ASSERT_NE (gPartsPanel, nullptr);
        gLayoutPanel->setSize (300, 900);
        gLayoutPanel->setVisible (true);
        gLayoutPanel->SelectTab (1, false);
    }
    static CPartsPanel& Parts() { return *gPartsPanel; }
    static CScorePanel& ScoreTab() { return *gLayoutPanel->m_scorePanel; }
    // A score of tracks named by `names`, each with its default part (none for one track);
    // with `notes`, four quarter notes in every measure.
    CScore* Open (const juce::StringArray& names, int bars = 4, bool notes = false)
    {
        // The score is built in a local CScore, saved, and then opened through the document
        // manager, so the tests work on a score that has gone through the file format and is
        // registered as the main one. The local copy is gone when Open returns.
        CScore s;
        // EXPECT is used here rather than ASSERT because gtest's fatal assertions can return only
        // from void functions, and this one returns the score. A failure is reported, but the
        // steps after it still run.
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), names.size(), bars, true));
        for (int t = 0; t < names.size(); ++t)
            s.GetTrack (t)->SetName (names[t]);
        if (notes)
            FillWithQuarterNotes (s);
        // The tracks get their names before this call, since the default parts are named after
        // their instruments: the tests later look for parts called "Flute" or "Cello".
        s.MakeDefaultParts();
        // The counter gives each call its own file name (Layout0.kstx, Layout1.kstx), so a test
        // that opens two scores does not write over the first one's file.
        const juce::File f = File ("Layout" + juce::String (m_opened++) + ".kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        gLayoutPanel->Show (true);
        // After opening, the active score is the main score itself. It changes to a part's score
        // once a part row is selected, so tests that need the main score later keep this pointer
        // or use gMainScore.
        return gActiveScore;
    }
    // Stands in for a mouse click on a button of the parts page by doing what the click would have
    // done before the listener hears of it: note the modifiers, flip a toggle, then call the
    // handler. The button need not be visible or enabled.
    static void Click (juce::Button& b, juce::ModifierKeys mods = {})
    {
        // The modifiers are kept on CButton, so for another kind of button `mods` has no effect.
        // They are written at each click, which also clears a Control left over from an earlier
        // one.
        if (auto* c = dynamic_cast<CButton*> (&b))
            c->m_mouseDownMods = mods;
        // The toggle changes before the handler runs, because the handler reads the new state. It
        // changes silently: a notification here would reach the listener as well, and the handler
        // would run twice for one click.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        Parts().buttonClicked (&b);
    }
    // The same steps as Click, but sent to the Score tab's handler and without modifiers.
    static void ClickScoreTab (juce::Button& b)
    {
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        ScoreTab().buttonClicked (&b);
    }
    // The synchronous notification makes the label's listener run before this returns, so the
    // score can be checked on the next line without running the message loop.
    static void Type (juce::Label& field, const juce::String& text) { field.setText (text, juce::sendNotificationSync); }
    static void Row (int row) { Parts().SelectPartRow (row); }
    // Builds an event at `p` in the coordinates of `c`. The mouse-down position equals the current
    // one and the dragged flag is false, so a drag made of several such events shows its distance
    // only by the change of position from one event to the next.
    static juce::MouseEvent Mouse (juce::Component* c, juce::Point<int> p, int clicks, juce::ModifierKeys mods = {})
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, c, c, juce::Time::getCurrentTime(), p.toFloat(), juce::Time::getCurrentTime(),
                                 clicks, false);
    }
    static void Tab (int index) { Parts().m_tabs->setCurrentTabIndex (index, false); }
    // Gives the stored name of the part that a table row belongs to. A part with several
    // instruments takes several rows, which share that name. A row without a part, such as the
    // main score's row 0, gives an empty string.
    static juce::String RowName (int row)
    {
        int part = -1, entry = 0;
        if (! CPartsPanel::FindRow (row, &part, &entry))
            return {};
        return juce::String::fromUTF8 (gMainScore->GetPart (part)->m_name);
    }
    int m_opened = 0;
};
} // namespace

// ---- paper sizes

TEST (PaperSizes, PageUnitsAreTheInchesTruncated)
{
    // There are 1200 units to an inch, and the product is cut, not rounded: 8.5 inches give 10200,
    // while 11.69 inches, which would be 14028 exactly, come out of the float product as 14027.
    const struct
    {
        const char* name;
        int w, h;
    } cases[] = { { "Letter", 10200, 13200 }, { "A3", 14027, 19848 }, { "A4", 9924, 14027 }, { "B4", 11808, 16679 },
                  { "A5", 7043, 9924 },       { "B5", 8315, 11808 },  { "Custom", 0, 0 } };
    // Table rows whose name matches no case are passed over silently, so the count is what proves
    // that all seven sizes were found and compared.
    int checked = 0;
    for (int i = 0; i < kNumPaperSizes; ++i)
        for (const auto& c : cases)
            if (GetPaperSizeName (i) == c.name)
            {
                SCOPED_TRACE (c.name);
                EXPECT_EQ (PaperInchesToUnits (gPaperSizes[i].width), c.w);
                EXPECT_EQ (PaperInchesToUnits (gPaperSizes[i].height), c.h);
                ++checked;
            }
    EXPECT_EQ (checked, 7);
    // The lookup goes by inches and returns the table row, here 4 for A4. A hundredth of an inch
    // off in the width is already too far and gives the custom row.
    EXPECT_EQ (FindPaperSize (8.27f, 11.69f), 4);
    EXPECT_EQ (FindPaperSize (8.28f, 11.69f), kCustomPaper);
}

// The Page page starts on the system's paper (libpaper's name), matched to the table by its inches.
TEST (PaperSizes, ThePagePageStartsOnTheSystemsPaper)
{
    // The names differ in case ("a4", "Letter") and must still be found. "executive" is a real
    // size that the table lacks, and the empty name stands for no size at all; both end on the
    // custom row.
    const struct
    {
        const char* papersize;
        int row;
    } cases[] = { { "a4", 4 }, { "Letter", 0 }, { "B5", 7 }, { "executive", kCustomPaper }, { "", kCustomPaper } };
    ::setenv ("PAPERCONF", "/nonexistent/papersize", 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.papersize);
        ::setenv ("PAPERSIZE", c.papersize, 1);
        // The panel is made anew inside the loop, after the environment is set, because the
        // starting paper is chosen while it is constructed.
        CPartsPanel panel;
        // Box ids are the table row plus one, since JUCE keeps id 0 for "nothing selected". A4 in
        // row 4 therefore has id 5.
        EXPECT_EQ (panel.m_paperBox.getSelectedId(), c.row + 1);
    }
    ::unsetenv ("PAPERSIZE");
    ::unsetenv ("PAPERCONF");
}

// ---- the Page page

TEST_F (LayoutPanelTest, PaperBoxSetsTheMainScoresPaperAndShowsItInEitherUnit)
{
    // Both units are worked out from the stored units, not from the table: 9924 / 1200 is 8.27
    // inches, and times 2.54 that is 21.006, shown as 21.01. The height of 14027 gives 11.689
    // inches and 29.69 cm.
    CScore* s = Open ({ "Flute", "Cello" });
    Row (0);
    Tab (0);
    Parts().m_paperBox.setSelectedId (5, juce::sendNotificationSync); // A4
    EXPECT_EQ (s->m_paperWidth, 9924);
    EXPECT_EQ (s->m_paperHeight, 14027);
    EXPECT_EQ (Parts().m_widthNum.getText(), "8.27");
    EXPECT_EQ (Parts().m_heightNum.getText(), "11.69");
    Click (Parts().m_cmBtn);
    EXPECT_EQ (s->m_numberSystem, 1);
    EXPECT_EQ (Parts().m_widthNum.getText(), "21.01");
    EXPECT_EQ (Parts().m_heightNum.getText(), "29.69");
    EXPECT_EQ (s->m_paperWidth, 9924) << "the unit changes only what is shown";
}

// Follows typed sizes in both directions: a width and height that match a table row select it, and
// any other pair selects the custom row.
TEST_F (LayoutPanelTest, TypedPaperSizesSelectTheirRowAndBadValuesAreClamped)
{
    CScore* s = Open ({ "Flute", "Cello" });
    Row (0);
    Tab (0);
    Type (Parts().m_widthNum, "8.5");
    Type (Parts().m_heightNum, "11");
    EXPECT_EQ (Parts().m_paperBox.getSelectedId(), 1) << "Letter";
    // 8.4 inches by 11 match no row, so the box moves to the custom entry while the typed value is
    // still stored: 8.4 * 1200 = 10080.
    Type (Parts().m_widthNum, "8.4");
    EXPECT_EQ (Parts().m_paperBox.getSelectedId(), kCustomPaper + 1);
    EXPECT_EQ (s->m_paperWidth, 10080);
    // The stored width stays between 1 and 100 inches, 1200 to 120000 units. The order of the rows
    // matters: "abc" comes after "1e12", so its expected 120000 is also the width that is already
    // there.
    const struct
    {
        const char* text;
        int width;
    } cases[] = { { "0", 1200 }, { "-3", 1200 }, { "1e12", 120000 }, { "abc", 120000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Type (Parts().m_widthNum, c.text);
        EXPECT_EQ (s->m_paperWidth, c.width);
    }
    // The width goes back to Letter's 10200 first, because the margin's upper limit depends on it.
    Type (Parts().m_widthNum, "8.5");
    Type (Parts().m_leftNum, "100");
    // A left margin of 100 inches is held just below half the page width, at no less than 5099 and
    // less than 5100 units, so some room is left for the music. A negative top margin becomes 0.
    EXPECT_LT (s->m_marginLeft, 10200 / 2);
    EXPECT_GE (s->m_marginLeft, 10200 / 2 - 1);
    Type (Parts().m_topNum, "-2");
    EXPECT_EQ (s->m_marginTop, 0);
}

// The page view shows the pages at their new size as soon as the paper changes.
TEST_F (LayoutPanelTest, ThePagesTakeTheirNewSizeWhenThePaperChanges)
{
    // Forty measures give the score enough systems for the last step, where a lower page has to
    // push some of them onto further pages.
    CScore* s = Open ({ "Flute", "Cello" }, 40);
    Row (0);
    Tab (0);
    ASSERT_NE (gScoreView, nullptr);
    const CPagePane* pane = gScoreView->GetPagePane (0);
    ASSERT_NE (pane, nullptr);
    // The sizes are copied as numbers, and the pane is asked for again after each change, because
    // a new layout may replace the panes and leave the old pointer dangling.
    const int width = pane->getWidth(), height = pane->getHeight();
    Type (Parts().m_widthNum, "11");
    Type (Parts().m_heightNum, "14");
    ASSERT_EQ (s->m_paperWidth, 13200);
    ASSERT_EQ (s->m_paperHeight, 16800);
    pane = gScoreView->GetPagePane (0);
    ASSERT_NE (pane, nullptr);
    EXPECT_GT (pane->getWidth(), width);
    EXPECT_GT (pane->getHeight(), height);
    // A pane is two pixels larger in each direction than the page it shows, so the comparison adds
    // 2 to the score's page size.
    EXPECT_EQ (pane->getWidth(), s->GetScreenPageWidth() + 2);
    EXPECT_EQ (pane->getHeight(), s->GetScreenPageHeight() + 2);
    // In landscape the paper's stored width and height stay as they were and the page is shown
    // turned, so 11 by 14 inches gives a pane that is wider than it is high.
    Click (Parts().m_landscapeBtn);
    ASSERT_TRUE (s->m_bLandscape);
    pane = gScoreView->GetPagePane (0);
    ASSERT_NE (pane, nullptr);
    EXPECT_GT (pane->getWidth(), pane->getHeight());
    EXPECT_EQ (pane->getWidth(), s->GetScreenPageWidth() + 2);
    // a paper that holds fewer systems gives more pages, each with its pane (in landscape the
    // height field edits the paper's width)
    const int pages = s->GetPageCount();
    Type (Parts().m_heightNum, "4");
    ASSERT_GT (s->GetPageCount(), pages);
    EXPECT_EQ (gScoreView->GetNumPanes(), s->GetPageCount());
}

// Landscape swaps what the two size fields edit. The paper is stored upright, so the width seen on
// the screen is the stored height: 11 inches go to m_paperHeight as 13200, and m_paperWidth keeps
// Letter's 10200.
TEST_F (LayoutPanelTest, InLandscapeThePartsWidthFieldStoresItsHeight)
{
    Open ({ "Flute", "Cello" });
    Row (CPartsPanel::GetPartRow (1));
    ASSERT_EQ (Parts().m_part, 1);
    Tab (0);
    Click (Parts().m_landscapeBtn);
    TPartInfo* p = gMainScore->GetPart (1);
    EXPECT_EQ (p->m_landScape, 1);
    ASSERT_NE (gActiveScore, gMainScore) << "the part is shown";
    Type (Parts().m_widthNum, "11");
    // The part is fetched again instead of being read through `p`, so the check does not rely on
    // that pointer outliving the edit.
    EXPECT_EQ (gMainScore->GetPart (1)->m_paperHeight, 13200);
    EXPECT_EQ (gMainScore->GetPart (1)->m_paperWidth, 10200);
}

// A drag sends many values but must leave one undo step, on a part's row as well as on the main
// score's. The two rows store the size in different places and name their steps differently.
TEST_F (LayoutPanelTest, SizeSliderDragIsOneUndoStep)
{
    CScore* s = Open ({ "Flute", "Cello" });
    EXPECT_EQ (Parts().m_sizeSlider.getTextFromValue (85.0), "Score Size = 85%");
    Row (CPartsPanel::GetPartRow (0));
    // Written straight into the part, so no undo step is made and the value that Undo must bring
    // back is known exactly.
    gMainScore->GetPart (0)->m_scoreSize = 85;
    auto& slider = Parts().m_sizeSlider;
    const int undo = s->GetUndoCount();
    // The start and end calls bracket the value changes. Without them the three values would look
    // like three separate edits, and the count below could not tell whether they were joined.
    Parts().sliderDragStarted (&slider);
    for (int v : { 80, 70, 60 })
        slider.setValue (v, juce::sendNotificationSync);
    Parts().sliderDragEnded (&slider); // a drag lays out at its end whatever it skipped
    EXPECT_EQ (gMainScore->GetPart (0)->m_scoreSize, 60);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Size");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (gMainScore->GetPart (0)->m_scoreSize, 85);

    // On row 0 the same slider edits the main score's m_printPct. The steps are taken from the
    // present value, so each is a real change; JUCE sends no notification for a value the slider
    // already has.
    Row (0);
    const int before = s->m_printPct;
    Parts().sliderDragStarted (&slider);
    slider.setValue (before - 10, juce::sendNotificationSync);
    slider.setValue (before - 20, juce::sendNotificationSync);
    Parts().sliderDragEnded (&slider);
    EXPECT_EQ (s->m_printPct, before - 20);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Layout");
    CTaskRunner::Undo (*s);
    EXPECT_EQ (s->m_printPct, before);
}

// ---- the Layout page

TEST_F (LayoutPanelTest, ClefAndKeyBoxesCoupleAndControlClickCopiesToEveryPart)
{
    // The setting has three values: 0 for none, 1 as the default parts start, and 2 with the "top"
    // box on. That box implies the plain one, so turning it on after the clefs were switched off
    // switches them on again and stores 2.
    Open ({ "Flute", "Oboe", "Cello" });
    Row (CPartsPanel::GetPartRow (1));
    Tab (1);
    Click (Parts().m_clefsBox); // off
    EXPECT_EQ (gMainScore->GetPart (1)->m_showClefs, 0);
    Click (Parts().m_clefsTopBox);
    EXPECT_TRUE (Parts().m_clefsBox.getToggleState());
    EXPECT_EQ (gMainScore->GetPart (1)->m_showClefs, 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gMainScore), "Undo Change Layout");
    CTaskRunner::Undo (*gMainScore);
    // The step returns to 0, the value just before the top box was clicked, and not to the 1 from
    // before both clicks: each click is its own step.
    EXPECT_EQ (gMainScore->GetPart (1)->m_showClefs, 0);
    EXPECT_FALSE (Parts().m_clefsTopBox.getToggleState()) << "the page shows the restored part";

    // Alt is set together with Control here, and both go into the button's mouse-down modifiers,
    // where the handler can read them.
    const juce::ModifierKeys control (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    // This click turns the box off for part 1 alone, so part 0 still holds its starting 1. That
    // gives the parts different values before the next click makes them equal.
    Click (Parts().m_keysBox, control); // a Control-click here copies nothing
    EXPECT_EQ (gMainScore->GetPart (1)->m_showKeySigs, 0);
    EXPECT_EQ (gMainScore->GetPart (0)->m_showKeySigs, 1);
    Click (Parts().m_keysTopBox, control);
    ASSERT_EQ (gMainScore->GetNumParts(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (gMainScore->GetPart (p)->m_showKeySigs, 2) << p;
}

// The minimum pushes the maximum up: with 8 in the maximum, a minimum of 12 raises it to 12 in the
// field and in the part. The maximum field's own range then starts at 12, so a lower value cannot
// be typed afterwards.
TEST_F (LayoutPanelTest, AMaxFieldFollowsItsMin)
{
    Open ({ "Flute", "Cello" });
    Row (CPartsPanel::GetPartRow (0));
    Tab (1);
    Parts().m_restsMax.SetValue (8);
    Type (Parts().m_restsMin, "12");
    const TPartInfo* p = gMainScore->GetPart (0);
    EXPECT_EQ (p->m_minMulti, 12);
    EXPECT_EQ (p->m_maxMulti, 12);
    EXPECT_EQ (Parts().m_restsMax.getText(), "12");
    EXPECT_EQ (Parts().m_restsMax.m_min, 12);
    EXPECT_EQ (Parts().m_restsMax.m_max, 99);
}

// Choosing a chord track has to store the track, switch the chords box on and rebuild the shown
// part, all within one undo step.
TEST_F (LayoutPanelTest, TheChordTrackBoxIsOneChangeLayoutStepAndRebuildsThePart)
{
    Open ({ "Flute", "Cello" });
    CScore* main = gMainScore;
    // The chord is put into the Cello's track of the main score before the part is opened. The
    // Flute part therefore starts without it and can get it only through the chord track box.
    ASSERT_NE (main->GetTrkBar (1, 0)->CreateItem (GUITARFRAME_OBJ, 0, true), nullptr); // a chord over the Cello
    Row (CPartsPanel::GetPartRow (0)); // the Flute part
    Tab (1);
    // Counts the chord frames in the first measure of the shown part. It reads gActiveScore at
    // each call, since rebuilding the part may put another score there. The walk starts from a
    // null item, which asks GetNextItem for the first one.
    const auto frames = [] {
        CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
        int n = 0;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
            ++n;
        return n;
    };
    ASSERT_NE (gActiveScore, main);
    ASSERT_EQ (frames(), 0);
    auto& box = Parts().m_chordTrackBox;
    // The item is found by its text, because the box may hold other entries beside the tracks. Its
    // id is the stored track number plus one, as the check on m_chordTrack shows.
    int cello = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "Cello")
            cello = box.getItemId (i);
    ASSERT_GT (cello, 0);
    const juce::MemoryBlock before = SavedBytes (main);
    const int undo = main->GetUndoCount();
    box.setSelectedId (cello, juce::sendNotificationSync);
    EXPECT_EQ (main->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*main), "Undo Change Layout");
    EXPECT_EQ (main->GetPart (0)->m_chordTrack, cello - 1);
    EXPECT_TRUE (Parts().m_chordsBox.getToggleState());
    EXPECT_EQ (frames(), 1) << "the part shows the Cello's chord at once";
    // Compares the saved document across undo and redo, which covers what the checks above do not
    // name one by one.
    CheckUndoRedo (main, before);
}

// Sixteen measures at two a system need at least eight systems, more than the free layout uses.
// The numbers are entered first and the box is clicked last, so the layout is made once with both
// in place.
TEST_F (LayoutPanelTest, MainRowMeasuresPerSystemRebreaksAndOneUndoRestoresAll)
{
    CScore* s = Open ({ "Flute", "Cello" }, 16);
    Row (0);
    Tab (1);
    const juce::MemoryBlock before = SavedBytes (s);
    const int systems = s->GetLineCount();
    Parts().m_measuresMin.SetValue (2);
    Parts().m_measuresMax.SetValue (2);
    Click (Parts().m_measuresBox);
    // This is a flag, not a number of measures: 1 means that the limits in the two fields apply.
    EXPECT_EQ (s->m_barsPerSystem, 1);
    EXPECT_GT (s->GetLineCount(), systems) << "two measures a system at most";
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Layout");
    CheckUndoRedo (s, before);
    // Needs the step to be in force again after CheckUndoRedo. The extra Undo then shows that the
    // page follows the score, since the box goes off without being clicked.
    CTaskRunner::Undo (*s);
    EXPECT_FALSE (Parts().m_measuresBox.getToggleState()) << "the page shows the restored options";
}

// A step of the layout is made before the systems break again; once the next step comes (or
// undo) it holds what the layout changed, not a copy of every measure and track bar.
TEST_F (LayoutPanelTest, MeasuresPerSystemStepsHoldWhatChangedAndUndoToTheSameBytes)
{
    // 400 measures full of notes make a complete copy of the score large, so a step that still
    // held one would stand out clearly against a step that holds the changes.
    CScore* s = Open ({ "Flute", "Cello" }, 400, true);
    Row (0);
    Tab (1);
    // Adds up what a copy of all measures and track bars would take: the objects themselves and
    // their item buffers. A measure may have no item buffer, so that pointer is checked; the track
    // bars are expected to have theirs.
    size_t whole = 0;
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        whole += sizeof (CBar) + (s->GetBar (b)->m_pItems != nullptr ? s->GetBar (b)->m_pItems->getSize() : 0);
        for (int t = 0; t < s->GetNumTracks(); ++t)
            whole += sizeof (CTrkBar) + s->GetTrkBar (t, b)->GetItems()->getSize();
    }
    // Entry 0 is the document before the first step and entry n the one after step n, so undoing
    // step i must give entry i - 1, and redoing it entry i.
    std::vector<juce::MemoryBlock> docs { SavedBytes (s) };
    const int steps = s->GetUndoCount();
    for (int n = 2; n <= 4; ++n)
    {
        Parts().m_measuresMin.SetValue (n);
        Parts().m_measuresMax.SetValue (n);
        // Click flips the box as well as calling the handler, so the box changes its state in each
        // of the three rounds, and the numbers change with it. Each round must still give a
        // different document and one more step.
        Click (Parts().m_measuresBox);
        docs.push_back (SavedBytes (s));
        EXPECT_NE (docs.back(), docs[docs.size() - 2]) << "the systems broke again";
    }
    ASSERT_EQ (s->GetUndoCount(), steps + 3);
    for (int i = 3; i > 0; --i)
    {
        CTaskRunner::Undo (*s);
        EXPECT_EQ (SavedBytes (s), docs[(size_t) i - 1]) << "undo to " << i - 1;
    }
    // The sizes are read after the undos, since the last step has none following it and gives up
    // its full copy only when it is undone. Undone steps remain in the list for redo, so their
    // entries can still be read at the same indexes.
    for (int i = steps; i < steps + 3; ++i)
        EXPECT_LT (s->GetUndoEntry (i)->GetSavedBytes(), whole / 4) << "step " << i - steps << " of a score of " << whole << " bytes";
    for (int i = 1; i <= 3; ++i)
    {
        CTaskRunner::Redo (*s);
        EXPECT_EQ (SavedBytes (s), docs[(size_t) i]) << "redo to " << i;
    }
}

// ---- the parts table

TEST_F (LayoutPanelTest, WithoutPartsOneRowFiveTabsAndOnlyPrintAndSave)
{
    // A score with one track gets no default part, so the table has the main score's row alone and
    // there is no part for the six disabled buttons to act on.
    Open ({ "Solo" });
    EXPECT_EQ (Parts().m_table.getNumRows(), 1);
    EXPECT_EQ (Parts().m_tabs->getNumTabs(), 5);
    // Called by hand so that the buttons' states are up to date without waiting for the timer to
    // fire.
    Parts().timerCallback();
    juce::Button* const disabled[6] = { &Parts().m_createBtn, &Parts().m_deleteBtn, &Parts().m_addInstrumentBtn,
                                        &Parts().m_upBtn, &Parts().m_downBtn, &Parts().m_copyBtn };
    for (juce::Button* b : disabled)
        EXPECT_FALSE (b->isEnabled()) << b->getName();
    EXPECT_TRUE (Parts().m_printBtn.isEnabled());
    EXPECT_TRUE (Parts().m_saveBtn.isEnabled());
}

// Compares the painted cell pixel by pixel with a picture drawn here, so the font, the colour, the
// baseline and the centring must all match.
TEST_F (LayoutPanelTest, RowZeroReadsMasterScoreCentredAcrossTheRow)
{
    Open ({ "Flute", "Cello" });
    auto& table = Parts().m_table;
    const int width = table.m_list.getWidth(), height = CPartsTable::kRowHeight;
    ASSERT_GT (width, 100);
    TThemeScope theme; // the colours the program starts with
    // Paints column 1 as the list would, with a cell width of 170, but on an image as wide as the
    // whole list. Row 0's text has to be centred on the list and not within its cell.
    const auto cell = [&] (int row) {
        juce::Image img (juce::Image::ARGB, width, height, true);
        juce::Graphics g (img);
        table.paintCell (g, row, 1, 170, height, false);
        return img;
    };
    juce::Image expected (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (expected);
        g.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
        g.setColour (CTheme::Colour (9));
        g.drawSingleLineText ("Master Score", width / 2, height - 5, juce::Justification::horizontallyCentred);
    }
    // Makes sure that the expected picture really holds text. If the font drew nothing, two empty
    // images would be equal and the test would pass without proving anything.
    int ink = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink += expected.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    ASSERT_GT (ink, 20);
    const auto same = [&] (const juce::Image& a) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (a.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE (same (cell (0))) << "row 0 reads \"Master Score\"";
    EXPECT_FALSE (same (cell (1))) << "row 1 names its part";
}

// The list is 336 high at most: 21 rows of 16, the main score's row and twenty more. The 25
// instruments here would need 26 rows, so the rest must be scrolled to.
TEST_F (LayoutPanelTest, TheListBoxHoldsTwentyRowsBesideTheMainRow)
{
    juce::StringArray names;
    for (int i = 0; i < 25; ++i)
        names.add ("T" + juce::String (i));
    Open (names, 2);
    ASSERT_EQ (gMainScore->GetNumPartTracks(), 25);
    Parts().setSize (300, 900);
    Parts().ResizePartsTable (true);
    EXPECT_EQ (Parts().m_table.m_list.getHeight(), 336);
    Parts().setSize (300, 600); // too short: what is left, in whole rows
    // When the panel is too short the height is cut to a multiple of 16, so no row is shown in
    // part, and it does not go below one row.
    EXPECT_EQ (Parts().m_table.m_list.getHeight() % 16, 0);
    EXPECT_LT (Parts().m_table.m_list.getHeight(), 336);
    Parts().setSize (300, 100);
    EXPECT_EQ (Parts().m_table.m_list.getHeight(), 16) << "one row stays";
}

// The main score has five settings pages and a part has three, so the page index is kept where it
// fits and otherwise moves to the last page: Footer at 4 becomes Text at 2. Going back keeps 2,
// which is then the Title Page, and does not restore 4.
TEST_F (LayoutPanelTest, APartRowSwapsTheTabsAndKeepsTheIndex)
{
    Open ({ "Flute", "Cello" });
    Row (0);
    Tab (4); // Footer
    Row (1);
    EXPECT_EQ (Parts().m_tabs->getNumTabs(), 3);
    EXPECT_EQ (Parts().m_tabs->getCurrentTabIndex(), 2);
    EXPECT_EQ (Parts().m_tabs->getTabNames()[2], "Text");
    EXPECT_NE (gActiveScore, gMainScore) << "the row's part is shown";
    Row (0);
    EXPECT_EQ (Parts().m_tabs->getCurrentTabIndex(), 2);
    EXPECT_EQ (Parts().m_tabs->getTabNames()[2], "Title Page");
    EXPECT_EQ (gActiveScore, gMainScore);
}

// A part's name is put together from its instruments in their order, so both adding one and moving
// one must rewrite it.
TEST_F (LayoutPanelTest, PartNamesFollowTheirInstruments)
{
    Open ({ "Flute", "Cello", "Oboe" });
    Row (1);
    // Answers a popup menu with item 2 and anything else with 0, the cancelled result. The item
    // ids here are the track numbers plus one, so 2 is the Cello and, in the next test, 3 is the
    // Oboe.
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 2 : 0, {} }; };
    Parts().AddInstrumentToPart (1); // Cello into Flute's part
    EXPECT_EQ (RowName (1), "Flute, Cello");
    // The rows are now the main score, Flute and Cello of the first part, then the second part's
    // Cello and the third's Oboe: five in all. The Cello added to the first part still has its own
    // part.
    ASSERT_EQ (CPartsPanel::GetRowCount(), 5);
    Row (2);
    Parts().MoveSelectedRow (true);
    EXPECT_EQ (RowName (1), "Cello, Flute");
    EXPECT_EQ (Parts().m_row, 1);
}

// A selected row stands for one instrument in one part. Deleting it takes that instrument out, and
// a part goes as a whole when its last instrument does.
TEST_F (LayoutPanelTest, DeletingRemovesExactlyTheSelectedRows)
{
    Open ({ "Flute", "Cello", "Oboe" });
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 3 : 0, {} }; };
    Row (1);
    Parts().AddInstrumentToPart (1); // Flute, Oboe | Cello | Oboe
    ASSERT_EQ (CPartsPanel::GetRowCount(), 5);
    Row (2);
    // The last argument keeps the existing selection, so row 3 is added to row 2. The two rows
    // cover both cases: row 2 is one of two instruments in its part, row 3 is a part's sole
    // instrument.
    Parts().m_table.m_list.selectRow (3, false, false); // rows 2 (Oboe of part 0) and 3 (Cello)
    const int undo = gMainScore->GetUndoCount();
    Parts().DeleteSelectedRows();
    ASSERT_EQ (gMainScore->GetNumParts(), 2);
    EXPECT_EQ (RowName (1), "Flute");
    EXPECT_EQ (gMainScore->GetPart (0)->m_numTracks, 1);
    // The part named Oboe had the same track as the deleted row 2 but was not selected, so it must
    // survive and move up to index 1. Both deletions make one undo step.
    EXPECT_EQ (juce::String (gMainScore->GetPart (1)->m_name), "Oboe");
    EXPECT_EQ (gMainScore->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*gMainScore), "Undo Delete Parts");
}

// The column decides what a double-click on a row opens: 1 the part's name, 2 the voice menu, 3
// the voicing dialog.
TEST_F (LayoutPanelTest, VoiceMenuAndDialogsOfTheTable)
{
    Open ({ "Flute", "Cello" });
    Row (1);
    const juce::MouseEvent dbl = Mouse (&Parts(), {}, 2);
    // Item 9 of the voice menu is stored as 8, one less than its id. The dialogs opened next get
    // 0, so they close as cancelled and change nothing.
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 9 : 0, {} }; };
    Parts().PartCellClicked (1, 2, dbl);
    EXPECT_EQ (gMainScore->GetPart (0)->m_tracks[0].splitVoices, 8);
    EXPECT_TRUE (gMainScore->IsModified());
    // Cleared before each click so that the size of 1 counts this click's request alone.
    m_requests.clear();
    Parts().PartCellClicked (1, 3, dbl);
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].kind, TModalRequest::kDialog) << "the voicing dialog";
    m_requests.clear();
    Parts().PartCellClicked (1, 1, dbl);
    ASSERT_EQ (m_requests.size(), 1u);
    EXPECT_EQ (m_requests[0].kind, TModalRequest::kDialog) << "the part name dialog";

    const juce::MouseEvent right = Mouse (&Parts(), {}, 1, juce::ModifierKeys::rightButtonModifier);
    int menuItems = -1;
    // The menu is looked at from inside the request, while it is sure to exist. -1 marks that no
    // menu came, which is different from a menu without items.
    answer = [&menuItems] (const TModalRequest& r)
    {
        if (r.menu != nullptr)
            menuItems = r.menu->getNumItems();
        return TModalAnswer {};
    };
    Parts().PartCellClicked (0, 1, right);
    EXPECT_EQ (menuItems, -1) << "no menu on the main score's row";
    Parts().PartCellClicked (1, 1, right);
    EXPECT_EQ (menuItems, 7);
}

// ---- titles, headers and footers

TEST_F (LayoutPanelTest, TitleHeaderAndFooterPages)
{
    CScore* s = Open ({ "Flute", "Cello" });
    Row (0);
    Tab (2);
    // One title field holds several lines of text, and the score keeps them so that GetLine finds
    // each by its index.
    Type (Parts().m_titleLines[0], "One\nTwo\nThree");
    TTitleItem item;
    s->GetTitleItem (0, &item);
    EXPECT_EQ (TTitleItem::GetLine (item, 0), "One");
    EXPECT_EQ (TTitleItem::GetLine (item, 2), "Three");
    // The Locked box belongs to some kinds of title and not to others: kind 3 hides it and kind 1
    // brings it back.
    Click (Parts().m_titleKindBtns[3]);
    EXPECT_FALSE (Parts().m_lockedBox.isVisible());
    Click (Parts().m_titleKindBtns[1]);
    EXPECT_TRUE (Parts().m_lockedBox.isVisible());

    Tab (3);
    // The field shows the first page number counted from 1 and the score stores it from 0, so "5"
    // becomes 4. "0" would give -1 and is held at 0, and text that is no number also ends at 0.
    const struct
    {
        const char* text;
        int stored;
    } pages[] = { { "1", 0 }, { "5", 4 }, { "0", 0 }, { "x", 0 } };
    for (const auto& c : pages)
    {
        SCOPED_TRACE (c.text);
        Type (Parts().m_header.startNum, c.text);
        THeaderItem h {};
        s->GetHeaderFooter (0, &h);
        EXPECT_EQ (h.startingPage, c.stored);
    }
    THeaderItem second {};
    s->GetHeaderFooter (1, &second);
    THeaderItem::SetText (second, "Second header");
    s->SetHeaderFooter (1, second);
    // Taken after the second header has been written directly into the score, so a difference can
    // come only from the click that follows. That click fills the text field, and filling it must
    // not count as an edit.
    const juce::MemoryBlock bytes = SavedBytes (s);
    Click (Parts().m_header.itemBtns[1]);
    EXPECT_EQ (Parts().m_header.text.getText(), "Second header");
    EXPECT_EQ (SavedBytes (s), bytes) << "choosing the header stores nothing";
}

// These settings are stored at once by their handlers, so each has to mark the main score as
// changed; otherwise the change could be lost when the score is closed. The part's settings count
// as well, because the parts are saved in the main score.
TEST_F (LayoutPanelTest, DirectSettingsMarkTheScoreModified)
{
    Open ({ "Flute", "Cello" });
    CScore* main = gMainScore;
    // "Choose Font" confirmed as it stands; the font map's file chooser names one map file
    const juce::File map = File ("Modified.xml");
    // One answer serves all the cases: the file chooser gets the map file for saving and for
    // loading, a dialog is confirmed with 1, and anything else is cancelled.
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kFileChooser)
            return TModalAnswer { 1, map };
        return TModalAnswer { r.kind == TModalRequest::kDialog ? 1 : 0, {} };
    };
    auto& mapView = ScoreTab().m_fontMapView;
    // A map with one entry is saved here so that the last case has a valid file to load.
    mapView.Entry (41) = { (uint16_t) 0xE063, 0, 24, 0x43, 0, 0 };
    mapView.StoreToScore();
    mapView.buttonClicked (&mapView.m_saveBtn);
    ASSERT_TRUE (map.existsAsFile());
    const auto preview = [] {
        auto& view = ScoreTab().m_fontMapView;
        // The preview needs an entry with a glyph to move, so entry 40 gets one and is selected
        // before the drag of ten pixels to the right.
        view.Entry (40) = { (uint16_t) 0xE062, 0, 24, 0x42, 0, 0 };
        view.SelectCode (40);
        auto& pane = view.m_preview;
        pane.mouseDown (Mouse (&pane, { 50, 90 }, 1));
        pane.mouseDrag (Mouse (&pane, { 60, 90 }, 1));
        pane.mouseUp (Mouse (&pane, { 60, 90 }, 1));
    };
    const struct
    {
        const char* what;
        int row, tab;
        std::function<void()> act;
    } cases[] = {
        { "Locked", 0, 2, [] { Click (Parts().m_titleKindBtns[1]); Click (Parts().m_lockedBox); } },
        { "All pages", 0, 2, [] { Click (Parts().m_allPagesBox); } },
        { "a title line's font", 0, 2, [] { Click (Parts().m_titleFontBtns[2]); } },
        { "the part name's font", 1, 2, [] { Click (Parts().m_partFontBtn); } },
        { "Display on all pages", 1, 2, [] { Click (Parts().m_nameAllPagesBox); } },
        { "a font map preview drag", 0, 0, preview },
        { "a loaded font map", 0, 0, [&] { mapView.buttonClicked (&mapView.m_loadBtn); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Choosing the row and the page comes before the flag is cleared, so neither can be the
        // reason why the score counts as modified.
        Row (c.row == 0 ? 0 : CPartsPanel::GetPartRow (0));
        Tab (c.tab);
        main->m_bModified = false;
        c.act();
        EXPECT_TRUE (main->IsModified());
    }
}

TEST_F (LayoutPanelTest, LongPartNamesAreCutAtWholeCharacters)
{
    // 16 two-byte characters, ", ", then room for 29 bytes of the second name's 40
    const juce::String a = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 16);
    const juce::String b = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa8"), 20);
    Open ({ a, b });
    CScore* main = gMainScore;
    ASSERT_EQ (main->GetTrack (1)->GetName (false), b);
    Row (CPartsPanel::GetPartRow (0));
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 2 : 0, {} }; };
    Click (Parts().m_addInstrumentBtn);
    const TPartInfo* part = main->GetPart (0);
    ASSERT_EQ (part->m_numTracks, 2);
    const char* stored = part->m_name;
    // The limit of 63 bytes is on the UTF-8 form, not on the number of characters, so names with
    // accents reach it sooner.
    const size_t bytes = std::strlen (stored);
    EXPECT_LE (bytes, 63u);
    // The length includes the terminating zero, so the check covers the name up to its end and a
    // cut-off last character would be noticed.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (stored, (int) bytes + 1)) << "no character cut in half";
    // The first name takes 16 * 2 = 32 bytes and the separator 2, which leaves 29. Fourteen
    // two-byte characters fill 28 of them, for 62 in all; using the last byte as well would store
    // half a character.
    EXPECT_EQ (juce::String::fromUTF8 (stored), a + ", " + b.substring (0, 14)) << "as many whole characters as fit";
}

// ---- the Score tab

TEST_F (LayoutPanelTest, ScoreTabPagesFollowTheScoreKind)
{
    // The Score tab has four pages for the main score and three for a part.
    Open ({ "Flute", "Cello" });
    auto& tabs = *ScoreTab().m_pageTabs;
    ASSERT_EQ (tabs.getNumTabs(), 4);
    // It is the index that is kept, not the page: from the main score's index 2, the time code
    // page, a part goes to its own index 2, Background, although it has a Time Code page at index
    // 1. Index 3 is past a part's last page and becomes 2.
    const struct
    {
        int mainIndex, partIndex;
        const char* partPage;
    } cases[] = { { 3, 2, "Background" }, { 2, 2, "Background" }, { 1, 1, "Time Code" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mainIndex);
        Row (0);
        ASSERT_EQ (tabs.getNumTabs(), 4);
        tabs.setCurrentTabIndex (c.mainIndex);
        Row (1);
        EXPECT_EQ (tabs.getNumTabs(), 3);
        EXPECT_EQ (tabs.getCurrentTabIndex(), c.partIndex);
        EXPECT_EQ (tabs.getTabNames()[c.partIndex], c.partPage);
    }
}

TEST_F (LayoutPanelTest, FontRadiosAndTheSwipe)
{
    CScore* s = Open ({ "Flute", "Cello" });
    if (gGrooveMusicFont.index < 0)
    {
        EXPECT_EQ (ScoreTab().m_fontBtns[2].getY(), 50);
    }
    const int undo = s->GetUndoCount();
    // Takes a font that is installed: button 2 when Bravura was found, and button 0 otherwise.
    ClickScoreTab (ScoreTab().m_fontBtns[gBravuraFont.index >= 0 ? 2 : 0]);
    EXPECT_EQ (s->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*s), "Undo Change Fonts");
    // With a part's row selected, the font buttons apply to the part, which adds no step to the
    // main score's list. The click above on the main score did add one.
    Row (1);
    const int partUndo = gMainScore->GetUndoCount();
    ClickScoreTab (ScoreTab().m_fontBtns[0]);
    EXPECT_EQ (gMainScore->GetUndoCount(), partUndo) << "a part's font type is no undo step";

    // A wheel move to the right closes the panel by pressing the layout button: 30 to the right
    // with a drift of 5 counts, the same to the left does not, and neither does 10 with 20 of
    // vertical move. 5 with -40 is also expected to close it.
    const struct
    {
        float dx, dy;
        bool closes;
    } swipes[] = { { 30, 5, true }, { 10, 20, false }, { -30, 0, false }, { 5, -40, true } };
    for (const auto& w : swipes)
    {
        SCOPED_TRACE (w.dx);
        ASSERT_NE (gLayoutBtn, nullptr);
        int clicks = 0;
        // Counts the presses of the layout button. It lives on the stack of one round, so it has
        // to be removed from the button before the round ends; JUCE keeps the bare pointer.
        struct TCount : juce::Button::Listener
        {
            int* n;
            void buttonClicked (juce::Button*) override { ++*n; }
        } counter;
        counter.n = &clicks;
        gLayoutBtn->addListener (&counter);
        ScoreTab().OnWheel (w.dx, w.dy);
        // The button press may arrive as a message, so the loop runs for a moment before the count
        // is read. This is also what gives an unwanted press the time to show up.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        gLayoutBtn->removeListener (&counter);
        EXPECT_EQ (clicks > 0, w.closes);
    }
}

// The right side has its own flag. Turning it on must leave m_bSeparations alone, and the file
// must keep the two apart as well.
TEST_F (LayoutPanelTest, SeparationBoxesSetTheirSideAndAreSaved)
{
    CScore* s = Open ({ "Flute", "Cello" });
    auto& right = ScoreTab().m_displayBoxes[2];
    ASSERT_EQ (right.getButtonText(), "System separations on right");
    ASSERT_TRUE (right.isEnabled());
    s->m_bModified = false;
    ClickScoreTab (right);
    EXPECT_TRUE (s->m_separationsRight);
    EXPECT_FALSE (s->m_bSeparations);
    EXPECT_TRUE (s->IsModified());

    const juce::File saved = File ("Separations.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    CScore reread;
    ASSERT_EQ (reread.Open (saved, gArtist, {}), 0);
    EXPECT_TRUE (reread.m_separationsRight);
    EXPECT_FALSE (reread.m_bSeparations);
    reread.Release();

    // Set behind the panel's back, so the box can learn of it only by reading the score in
    // Refresh.
    s->m_separationsRight = false;
    ScoreTab().Refresh();
    EXPECT_FALSE (right.getToggleState()) << "the box shows the score's setting";
}

// The paper chosen in a part is stored twice: in the shown part, for now, and in the main score as
// the paper for parts. The main score's own background is a separate value and stays.
TEST_F (LayoutPanelTest, PaperSwatchInAPartSetsThePartsAndTheMainScoresPartPaper)
{
    Open ({ "Flute", "Cello" });
    Row (1);
    CScore* part = gActiveScore;
    ASSERT_NE (part, gMainScore);
    const int mainBackground = gMainScore->m_background;
    gMainScore->m_bModified = false;
    ScoreTab().m_paperSwatches[15].mouseDown (Mouse (&ScoreTab().m_paperSwatches[15], {}, 1));
    EXPECT_EQ (part->m_background, 15);
    EXPECT_EQ (gMainScore->m_partBackground, 15);
    EXPECT_EQ (gMainScore->m_background, mainBackground);
    EXPECT_TRUE (gMainScore->IsModified());
}

// ---- font map

TEST_F (LayoutPanelTest, FontMapStoresOnlyGlyphEntriesAscendingAndDragIsLimited)
{
    CScore* s = Open ({ "Flute", "Cello" });
    auto& view = ScoreTab().m_fontMapView;
    // The entry values are the symbol's glyph, the font's index, the size, the replacement
    // character, then the x and y offsets.
    view.Entry (200) = { (uint16_t) 0xE050, 0, 24, 0x41, 0, 0 };
    view.Entry (40) = { (uint16_t) 0xE062, 0, 24, 0x42, 0, 0 };
    view.Entry (41) = { (uint16_t) 0xE063, 0, 24, 0, 3, 3 }; // no glyph
    view.StoreToScore();
    // The entry at 41 has offsets but no replacement character, so it is left out. The other two
    // are stored by code, 40 before 200, whatever order they were entered in.
    ASSERT_EQ (s->m_fontMap.size(), 2);
    EXPECT_EQ (s->m_fontMap[0].fontChar, 0x42);
    EXPECT_EQ (s->m_fontMap[1].fontChar, 0x41);

    view.SelectCode (40);
    auto& preview = view.m_preview;
    auto event = [&] (int x) { return Mouse (&preview, { x, 90 }, 1); };
    preview.mouseDown (event (50));
    preview.mouseDrag (event (90));
    // The offset is the distance dragged: from 50 to 90 is 40. It is already in the score before
    // the button is released, so the music can follow the drag.
    EXPECT_EQ (s->m_fontMap[0].xOffset, 40) << "the score follows the drag";
    preview.mouseDrag (event (130));
    preview.mouseUp (event (130));
    // The pointer went 80 to the right in all, but the offset stops at 50, in the view's entry and
    // in the score alike.
    EXPECT_EQ (view.Entry (40).xOffset, 50);
    EXPECT_EQ (s->m_fontMap[0].xOffset, 50);

    answer = [] (const TModalRequest&) { return TModalAnswer {}; }; // "Load..." cancelled
    view.buttonClicked (&view.m_loadBtn);
    EXPECT_EQ (s->m_fontMap.size(), 2);
}

// The preview draws the standard symbol and its replacement at one scale: a replacement by
// the same glyph of the music font at the music font's size hides the standard symbol.
TEST_F (LayoutPanelTest, FontMapPreviewDrawsAReplacementByTheSameGlyphOverTheStandardOne)
{
    Open ({ "Flute", "Cello" });
    auto& view = ScoreTab().m_fontMapView;
    const int code = 38;
    const int glyph = LegacyCharToGlyph (code);
    ASSERT_NE (glyph, 0);
    view.SelectCode (code);
    // Paints the preview into an image and counts the pixels close to silver, 192 in all three
    // channels. The margin of 6 lets small rounding differences pass and leaves out most edge
    // pixels, which blend with the background.
    const auto silverPixels = [&view] {
        auto& pane = view.m_preview;
        juce::Image shot (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
        juce::Graphics g (shot);
        pane.paintEntireComponent (g, false);
        int n = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
            {
                const juce::Colour c = shot.getPixelAt (x, y);
                n += std::abs (c.getRed() - 192) <= 6 && std::abs (c.getGreen() - 192) <= 6 && std::abs (c.getBlue() - 192) <= 6;
            }
        return n;
    };
    const int alone = silverPixels();
    ASSERT_GT (alone, 50) << "the standard symbol is drawn";
    const TFontInfo music = ShownMusicFont();
    // Entered in the view without StoreToScore, so the preview must draw from the view's entries.
    view.Entry (code) = { (uint16_t) glyph, (uint16_t) music.index, (uint16_t) music.size, (uint16_t) glyph, 0, 0 };
    // Drawn at the same scale and place, the replacement covers the standard symbol except for the
    // blended edge, so fewer than a fifth of the silver pixels may remain. At another scale much
    // more of it would show.
    EXPECT_LT (silverPixels(), alone / 5) << alone;
}

TEST_F (LayoutPanelTest, FontMapSaveAsWritesAFileThatLoadsBack)
{
    CScore* s = Open ({ "Flute", "Cello" });
    auto& view = ScoreTab().m_fontMapView;
    view.Entry (40) = { (uint16_t) 0xE062, 0, 24, 0x42, -7, 9 };
    view.StoreToScore();
    ASSERT_EQ (s->m_fontMap.size(), 1);

    const juce::File saved = File ("Map.xml");
    // Confirms whatever is asked; the file goes with the answer to a file chooser alone.
    answer = [&] (const TModalRequest& r) { return TModalAnswer { 1, r.kind == TModalRequest::kFileChooser ? saved : juce::File() }; };
    view.buttonClicked (&view.m_saveBtn);
    auto root = juce::parseXML (saved);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "FontMap");
    ASSERT_EQ (root->getNumChildElements(), 1);
    EXPECT_EQ (root->getChildElement (0)->getIntAttribute ("fontChar"), 0x42);
    EXPECT_TRUE (root->getChildElement (0)->hasAttribute ("fontName"));

    // a map with values out of range loads clamped; a file that is no map changes nothing
    root->getChildElement (0)->setAttribute ("xOffset", 400);
    root->getChildElement (0)->setAttribute ("fontSize", 900);
    ASSERT_TRUE (root->writeTo (saved));
    // Emptied first, so the single entry found afterwards must have come from the file.
    s->m_fontMap.clear();
    view.buttonClicked (&view.m_loadBtn);
    ASSERT_EQ (s->m_fontMap.size(), 1);
    EXPECT_EQ (s->m_fontMap[0].xOffset, 50);
    EXPECT_EQ (s->m_fontMap[0].yOffset, 9);
    EXPECT_EQ (s->m_fontMap[0].fontSize, 127);
    // Well-formed XML with another root element: the loader has to look at the tag, and it must do
    // so before it drops the map that is in use.
    ASSERT_TRUE (saved.replaceWithText ("<Library/>"));
    view.buttonClicked (&view.m_loadBtn);
    EXPECT_EQ (s->m_fontMap.size(), 1);
}

// ---- time code

TEST (TimeCodeJoin, JoinsWhatTheSplitShows)
{
    // The types used are 0 for 24 frames a second, 2 for 25 and 3 for 29.97 drop frame. At 25 a
    // frame lasts 40 ms, so 480 ms is frame 12; at 24 the last 999 ms of 1999 reach frame 23.
    const struct
    {
        int64_t ms;
        int type;
        // In drop frame, 61500 ms is frame 1843. The labels ;00 and ;01 are skipped at the start
        // of minute 1, so it reads as 1845 = 61 * 30 + 15, which is 1:01;15. Every tenth minute
        // skips nothing, so ten minutes read exactly 10:00;00.
        int h, m, s, f;
    } cases[] = { { 3723480, 2, 1, 2, 3, 12 }, { 600000, 3, 0, 10, 0, 0 }, { 61500, 3, 0, 1, 1, 15 }, { 1999, 0, 0, 0, 1, 23 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        TTimeCode tc {};
        MsToTimeCode (c.ms, c.type, tc);
        EXPECT_EQ (tc.hours, c.h);
        EXPECT_EQ (tc.minutes, c.m);
        EXPECT_EQ (tc.seconds, c.s);
        EXPECT_EQ (tc.frames, c.f);
        const int64_t joined = TimeCodeToMs (tc, c.type);
        // The split drops the part of a frame that is left over, so joining may give an earlier
        // time but not a later one.
        EXPECT_LE (joined, c.ms);
        TTimeCode again {};
        // Joining must land inside the same frame again. Frame 23 at 24 a second starts at 958.33
        // ms; cut to 958 it would split to frame 22, so the join has to go up to a whole
        // millisecond that lies within the frame.
        MsToTimeCode (joined, c.type, again);
        EXPECT_EQ (again.frames, c.f);
        EXPECT_EQ (again.seconds, c.s);
    }
}

// The start time is kept in milliseconds and shown as four fields. An edit in one field must
// replace that field's share and leave the rest as it was, including what is too fine for the
// fields to show.
TEST_F (LayoutPanelTest, TimeCodeEditsChangeOnlyTheirOwnShare)
{
    CScore* s = Open ({ "Flute", "Cello" });
    auto& tabs = *ScoreTab().m_pageTabs;
    tabs.setCurrentTabIndex (2);
    ASSERT_TRUE (ScoreTab().IsTimeCodePageShown());
    auto& tc = ScoreTab().m_timeCodeView;
    s->m_timeCodeFrames = 2;
    s->m_timeCodeStart = 3723480;
    tc.Refresh();
    EXPECT_EQ (tc.m_partNums[3].getText(), "12");
    Type (tc.m_partNums[3], "24");
    // Frame 24 at 25 a second is 960 ms, which replaces the 480 ms of frame 12: 3723000 + 960.
    EXPECT_EQ (s->m_timeCodeStart, 3723960);

    s->m_timeCodeFrames = 0;
    s->m_timeCodeStart = 1999;
    tc.Refresh();
    EXPECT_EQ (tc.m_partNums[3].getText(), "23");
    Type (tc.m_partNums[0], "1");
    // One hour is added to the 1999 ms as they were. Joining the shown fields instead would have
    // lost what lies between the start of frame 23 and 999 ms.
    EXPECT_EQ (s->m_timeCodeStart, 3601999);

    s->m_bModified = false;
    Type (tc.m_videoNums[0], "12.34");
    // The video field is in seconds and the score stores milliseconds. The tempo box clicked next
    // goes through the same page and must not disturb this value.
    EXPECT_EQ (s->m_videoAtTime, 12340);
    EXPECT_TRUE (s->IsModified());
    ClickScoreTab (tc.m_tempoBox);
    EXPECT_EQ (s->m_videoAtTime, 12340);
    EXPECT_TRUE (s->m_bTimeCodeDrawTempo);
    ClickScoreTab (tc.m_rateBtns[2]);
    // The last frame field counts from 0, so at 25 frames a second its upper limit is 24. The
    // limit changes with the chosen rate.
    EXPECT_EQ (tc.m_partNums[3].m_max, 24);
    EXPECT_EQ (s->m_cursor.m_bShowTimeCodeRow, 1) << "the handles show while the page is up";
    // Leaving the page has to take the time code row off the score again, since the flag belongs
    // to the score's cursor and not to the page.
    tabs.setCurrentTabIndex (0);
    EXPECT_EQ (s->m_cursor.m_bShowTimeCodeRow, 0);
}

TEST_F (LayoutPanelTest, DropFrameStartsShowTheirVideoLabels)
{
    CScore* s = Open ({ "Flute", "Cello" });
    ScoreTab().m_pageTabs->setCurrentTabIndex (2);
    auto& tc = ScoreTab().m_timeCodeView;
    const struct
    {
        int ms;
        const char* label;
    } cases[] = { { 600000, "0:10:00;00" }, { 61500, "0:01:01;15" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ms);
        s->m_timeCodeFrames = 3; // 29.97 drop
        s->m_timeCodeStart = c.ms;
        tc.Refresh();
        // The fields are read as numbers and put together with leading zeros here, so the check
        // does not depend on how a field pads its text.
        const auto field = [&] (int k) { return tc.m_partNums[k].getText().getIntValue(); };
        EXPECT_EQ (juce::String::formatted ("%d:%02d:%02d;%02d", field (0), field (1), field (2), field (3)), c.label);
    }
}

// ---- end to end

// The saved score reopened: the master score on Letter, its Cello part on A4.
static void ExpectCelloPartOnA4 (const juce::File& saved)
{
    // Reads the file into a separate CScore, so what is checked comes from the disk and not from
    // the open document. The assertions are fatal to this helper alone; a test that calls it goes
    // on afterwards.
    CScore back;
    ASSERT_EQ (back.Open (saved, gArtist, {}), 0);
    EXPECT_EQ (back.m_paperWidth, 10200);
    EXPECT_EQ (back.m_paperHeight, 13200);
    ASSERT_EQ (back.GetNumParts(), 2);
    EXPECT_EQ (juce::String (back.GetPart (1)->m_name), "Cello");
    EXPECT_EQ (back.GetPart (1)->m_paperWidth, 9924);
    EXPECT_EQ (back.GetPart (1)->m_paperHeight, 14027);
}

TEST_F (LayoutPanelTest, PartsReachedFromTheWindowAndSavedWithTheirPaper)
{
    // Works on a copy, so the fixture in the source tree is not changed by a save.
    const juce::File copy = File ("engraved.kstx");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (copy));
    ASSERT_TRUE (gDocManager.OpenScore (copy, false));
    CScore* main = gMainScore;
    ASSERT_EQ (main->GetNumParts(), 2);
    gLayoutPanel->setVisible (false);
    View().DoWindowCommand (10538); // Shift+A
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    // The panel slides in by timer steps. They are driven by hand, at most twenty, so that a slide
    // which does not end fails the test instead of hanging it.
    for (int i = 0; i < 20 && View().IsSliding(); ++i)
        View().OnTimer();
    EXPECT_TRUE (gLayoutPanel->isVisible());
    gLayoutPanel->SelectTab (1, false);
    EXPECT_EQ (gLayoutPanel->GetCurrentPage(), gLayoutPanel->m_partsPanel.get());
    // The row is looked up by name, starting at 1 because row 0 is the main score. The number is
    // used again further down to check that the menu selects the same row.
    int cello = -1;
    for (int r = 1; r < CPartsPanel::GetRowCount(); ++r)
        if (RowName (r) == "Cello")
            cello = r;
    ASSERT_GT (cello, 0);
    Row (cello);
    ASSERT_NE (gActiveScore, main);
    EXPECT_EQ (gActiveScore->GetNumTracks(), 1) << "the part shows the Cello alone";
    Tab (0);
    Parts().m_paperBox.setSelectedId (5, juce::sendNotificationSync); // A4
    EXPECT_EQ (Parts().m_paperBox.getText(), "A4");
    View().DoWindowCommand (10530); // Shift+P: the master score
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (gActiveScore, main);
    EXPECT_EQ (Parts().m_row, 0);
    // Item 3 is the Cello, the second part. The table's selection has to follow when a part is
    // opened from this menu.
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 3 : 0, {} }; };
    Bar().ShowPartsMenu(); // the part menu's "Cello"
    EXPECT_NE (gActiveScore, main);
    EXPECT_EQ (Parts().m_row, cello);
    const juce::File saved = File ("saved.kstx");
    // Saved through the main score while the part is shown: the part's paper is kept in the main
    // score's document, which is what the helper then reads back.
    ASSERT_EQ (main->Save (saved.getFullPathName()), 0);
    ExpectCelloPartOnA4 (saved);
}

// ---- through the window's peer

namespace
{
// Builds the real main window and feeds it mouse and key events through its peer, so hit testing,
// focus and the message loop take part. Unlike the tests above, results may come later, so they
// are awaited with WaitFor.
class LayoutPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // The preferences are set before the window is made, since its layout is built from them
        // and the clicks depend on where things lie.
        gPrefs.m_bShowBorder = 0;
        gPrefs.m_bLargeTools = 0;
        gMainWindow = new CMainWindow();
        gMainWindow->setBounds (0, 0, 1280, 900);
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        ASSERT_NE (gLayoutPanel, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        // Without the X focus the window may not act on keys, so the tests would fail later and
        // less clearly.
        ASSERT_TRUE (GiveXFocus (*gMainWindow));
    }
    void TearDown() override
    {
        // The modifiers are global in JUCE, so a key left down by a failed test would carry over
        // into the next one.
        juce::ModifierKeys::currentModifiers = {};
        // Running animations are ended while their components still exist; after this the window
        // can be deleted.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
        delete gMainWindow;
        // The globals are put back before the base class tears down, so nothing there reaches for
        // the deleted window.
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }
    void Send (juce::Component* c, juce::Point<int> p, juce::ModifierKeys mods)
    {
        SendTo (*gMainWindow, gMainWindow->getLocalPoint (c, p), mods);
    }
    // through the peer of a window of the program (the main window or an open menu)
    void SendTo (juce::Component& window, juce::Point<int> p, juce::ModifierKeys mods)
    {
        // Events carry a made-up clock that moves on by 10 ms each, so JUCE's click detection does
        // not depend on how fast the machine runs the test.
        m_time += 10;
        // Set globally as well as in the event, because some code asks for the current modifiers
        // instead of the event's.
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, m_time);
    }
    void Key (const juce::KeyPress& k)
    {
        gMainWindow->getPeer()->handleKeyPress (k);
        // Reports the key as released, so the next press does not look like a held key.
        gMainWindow->getPeer()->handleKeyUpOrDown (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    void Click (juce::Component* c, juce::Point<int> p) { ClickInWindow (*gMainWindow, gMainWindow->getLocalPoint (c, p)); }
    void ClickInWindow (juce::Component& window, juce::Point<int> p)
    {
        // A second passes between clicks, so two clicks on nearly the same spot are not taken for
        // a double-click.
        m_time += 1000;
        // A move without a button comes first, so the component under the pointer is found and
        // entered before the press. The release is again an event without buttons.
        SendTo (window, p, {});
        SendTo (window, p, juce::ModifierKeys::leftButtonModifier);
        SendTo (window, p, {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // Runs the message loop until `done` holds, at most five seconds (a loaded machine).
    static bool WaitFor (const std::function<bool()>& done)
    {
        // 250 turns of 20 ms make the five seconds. The condition is tested once more after the
        // loop, so it may run several times and must bear being repeated.
        for (int i = 0; i < 250 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return done();
    }
    // Drags the size slider's thumb from one value to another.
    void DragSlider (CSizeSlider& slider, int from, int to)
    {
        const int y = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.getCentreY();
        // Turns a value into the spot on the track where the thumb would be. Whole pixels cannot
        // hit each value exactly, so the drag may end one off.
        const auto at = [&] (int v) { return juce::Point<int> ((int) slider.getPositionOfValue (v), y); };
        m_time += 2000;
        Send (&slider, at (from), {});
        Send (&slider, at (from), juce::ModifierKeys::leftButtonModifier);
        // The loop ends when `v` equals `to`, so the two values must differ by a multiple of 5: 85
        // to 60 takes five steps, while 85 to 62 would not stop.
        for (int v = from; v != to; v += from < to ? 5 : -5)
            Send (&slider, at (v), juce::ModifierKeys::leftButtonModifier);
        Send (&slider, at (to), juce::ModifierKeys::leftButtonModifier);
        Send (&slider, at (to), {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    juce::int64 m_time = 1000;
    juce::File m_file;
};
} // namespace

// Shift+A, the panel's tab, the parts table's row, the paper box, Shift+P, the part menu and
// Ctrl+S, all as keys and mouse events through the window's peer.
TEST_F (LayoutPeerTest, PartsReachedByKeysAndClicksAndSavedWithTheirPaperByCtrlS)
{
    CScore* main = gMainScore;
    ASSERT_EQ (main->GetNumParts(), 2);
    ASSERT_FALSE (gLayoutPanel->isShowing());
    Key (juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A'));
    ASSERT_TRUE (WaitFor ([] { return gLayoutPanel->isShowing() && ! gMainView->IsSliding(); })) << "Shift+A opens the panel";

    CPartsPanel& parts = *gPartsPanel;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The tab bar has no component to ask for a single tab, so the click is aimed by arithmetic:
    // the middle of the second of equally wide tabs.
    const int tabWidth = gLayoutPanel->getWidth() / gLayoutPanel->GetNumTabs();
    ASSERT_EQ (gLayoutPanel->GetTabName (1), "Active Parts");
    Click (gLayoutPanel, { tabWidth + tabWidth / 2, CPanelContainer::kTabHeight / 2 });
    // Waits for the page to stop moving as well. Positions taken from a page that is still sliding
    // in would be out of date when the click arrives.
    ASSERT_TRUE (WaitFor ([&] { return gLayoutPanel->GetCurrentPage() == &parts && parts.isShowing() && ! animator.isAnimating (&parts); }));

    auto& list = parts.m_table.m_list;
    ASSERT_EQ (CPartsPanel::GetRowCount(), 3);
    int cello = -1;
    for (int r = 1; r < CPartsPanel::GetRowCount(); ++r)
    {
        int part = -1, entry = 0;
        if (CPartsPanel::FindRow (r, &part, &entry) && juce::String (main->GetPart (part)->m_name) == "Cello")
            cello = r;
    }
    ASSERT_GT (cello, 0);
    Click (&list, { 40, list.getRowPosition (cello, true).getCentreY() });
    ASSERT_TRUE (WaitFor ([&] { return gActiveScore != main; })) << "a click on the row shows its part";
    ASSERT_EQ (gActiveScore->GetNumTracks(), 1);
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Cello");
    EXPECT_EQ (parts.m_row, cello);

    // the Page tab, then "A4" chosen in the paper box's menu
    auto& pageTab = *parts.m_tabs->getTabbedButtonBar().getTabButton (0);
    Click (&pageTab, pageTab.getLocalBounds().getCentre());
    auto& box = parts.m_paperBox;
    ASSERT_TRUE (WaitFor ([&] { return box.isShowing(); }));
    int a4 = -1;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "A4")
            a4 = i;
    ASSERT_GE (a4, 0);
    Click (&box, box.getLocalBounds().getCentre());
    // A safe pointer, since the menu deletes itself when it closes. It then reads as null, which
    // the check after the pause relies on.
    juce::Component::SafePointer<juce::Component> menu;
    ASSERT_TRUE (WaitFor ([&] {
        menu = juce::Component::getCurrentlyModalComponent();
        return menu != nullptr && menu->isShowing() && menu->getPeer() != nullptr;
    })) << "the box opens its menu";
    // The rows are addressed below as children of the menu by the box's item index, which holds
    // only if each item has one child and nothing else is among them.
    ASSERT_EQ (menu->getNumChildComponents(), box.getNumItems()) << "one row a paper size";
    // The menu takes a release within its first quarter second for the end of the click that
    // opened it, as a person's press-drag-release; a person's click on a row comes later.
    const auto shown = juce::Time::getMillisecondCounter();
    // Waits in real time, because the menu goes by the system's clock and not by the events'
    // made-up one. The result is not needed.
    WaitFor ([&] { return juce::Time::getMillisecondCounter() > shown + 300; });
    ASSERT_NE (menu, nullptr) << "the menu stays open until a row is clicked";
    auto* row = menu->getChildComponent (a4);
    ASSERT_NE (row, nullptr);
    // The menu is a window of its own with its own peer, so the click is given in its coordinates
    // and not in the main window's.
    ClickInWindow (*menu, menu->getLocalPoint (row, row->getLocalBounds().getCentre()));
    // The paper is read from the main score's part, where the choice is stored. It arrives after
    // the menu has closed, so it is awaited.
    const bool chosen = WaitFor ([&] { return main->GetPart (1)->m_paperWidth == 9924; });
    ASSERT_TRUE (chosen) << box.getText();
    EXPECT_EQ (box.getText(), "A4");
    EXPECT_EQ (main->GetPart (1)->m_paperHeight, 14027);
    EXPECT_EQ (main->m_paperWidth, 10200) << "the master score keeps its paper";

    Key (juce::KeyPress ('P', juce::ModifierKeys::shiftModifier, 'P'));
    ASSERT_TRUE (WaitFor ([&] { return gActiveScore == main; })) << "Shift+P shows the master score";
    EXPECT_EQ (parts.m_row, 0);

    auto& partMenu = gMainView->GetTransport()->m_partsMenu;
    // This menu is asked for through the request hook and answered here, unlike the paper box's
    // menu above, which really opens and is clicked.
    answer = [] (const TModalRequest& r) { return TModalAnswer { r.kind == TModalRequest::kPopupMenu ? 3 : 0, {} }; };
    Click (&partMenu, partMenu.getLocalBounds().getCentre());
    ASSERT_TRUE (WaitFor ([&] { return gActiveScore != main; })) << "the part menu's \"Cello\"";
    EXPECT_EQ (gActiveScore->GetTrack (0)->GetName (false), "Cello");
    EXPECT_EQ (parts.m_row, cello);

    // Save writes the shown score: the master score's document holds its parts
    Key (juce::KeyPress ('P', juce::ModifierKeys::shiftModifier, 'P'));
    ASSERT_TRUE (WaitFor ([&] { return gActiveScore == main; }));
    ASSERT_TRUE (main->IsModified());
    // Cleared just before saving, so an empty list afterwards shows that no file chooser or
    // question came up.
    m_requests.clear();
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_TRUE (WaitFor ([&] { return ! main->IsModified(); })) << "Ctrl+S saves the score";
    EXPECT_TRUE (m_requests.empty()) << "into its own file, without asking";
    ExpectCelloPartOnA4 (m_file);
}

TEST_F (LayoutPeerTest, SizeSliderDraggedByTheMouseIsOneUndoStep)
{
    CScore* main = gMainScore;
    ASSERT_EQ (main->GetNumParts(), 2);
    gMainView->ShowPanel (CMainView::kLayoutPanel, true);
    // Drives the slide to its end by hand; the slider must be on the screen and at rest before its
    // position is used for a drag.
    for (int i = 0; i < 40 && gMainView->IsSliding(); ++i)
        gMainView->OnTimer();
    ASSERT_TRUE (gLayoutPanel->isShowing());
    gLayoutPanel->SelectTab (1, false);
    CPartsPanel& parts = *gPartsPanel;
    parts.SelectPartRow (CPartsPanel::GetPartRow (1));
    parts.m_tabs->setCurrentTabIndex (0);
    auto& slider = parts.m_sizeSlider;
    ASSERT_TRUE (slider.isShowing());
    main->GetPart (1)->m_scoreSize = 85;
    // The slider is moved to the part's 85 without notification, so the drag starts with the thumb
    // under the pointer and no undo step has been made yet.
    slider.setValue (85, juce::dontSendNotification);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "Score Size = 85%");
    const int undo = main->GetUndoCount();
    DragSlider (slider, 85, 60);
    // The drag ends on a whole pixel, which may be the place of 59 or 61 as well, so one either
    // way is accepted. The undo must bring back 85 exactly.
    EXPECT_NEAR (main->GetPart (1)->m_scoreSize, 60, 1);
    EXPECT_EQ (main->GetUndoCount(), undo + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*main), "Undo Change Size");
    CTaskRunner::Undo (*main);
    EXPECT_EQ (main->GetPart (1)->m_scoreSize, 85);

    parts.SelectPartRow (0);
    parts.m_tabs->setCurrentTabIndex (0);
    const int size = main->m_printPct;
    const int64_t before = main->GetUndoPos(); // the undone step above goes when a new one comes
    // Twenty less than the present size, which keeps to the steps of 5 that DragSlider needs.
    DragSlider (slider, size, size - 20);
    EXPECT_EQ (main->GetUndoPos(), before + 1);
    EXPECT_EQ (CTaskRunner::GetUndoText (*main), "Undo Change Layout");
}

// ---- paper fill

TEST (PaperFill, PlainPapersAndTexturesLoadedOncePerChange)
{
    juce::Image img (juce::Image::ARGB, 8, 8, true);
    // Paints one paper over the whole image and returns the pixel at 3, 3. PaintPaper sets the
    // fill on the graphics context, and fillAll then uses it.
    const auto fill = [&] (int paper)
    {
        juce::Graphics g (img);
        PaintPaper (g, paper);
        g.fillAll();
        return img.getPixelAt (3, 3).getARGB();
    };
    EXPECT_EQ (fill (1), 0xffeeeeeeu);
    EXPECT_EQ (fill (0), 0xffffffffu);
    EXPECT_EQ (fill (17), 0xffffffffu);
    EXPECT_EQ (gPaperIndex, 17);
    // Drops the texture that may be cached from an earlier test, so the first paper below counts
    // as a load.
    ReleasePaperTexture();
    int loads = 0;
    // One texture is kept at a time. Going from 3 to 4 replaces it, so coming back to 3 loads
    // again and makes three loads; a change of gPaperTextureIndex is what counts as one.
    for (int paper : { 3, 4, 3 })
    {
        const int cached = gPaperTextureIndex;
        const juce::uint32 pixel = fill (paper);
        loads += gPaperTextureIndex != cached ? 1 : 0;
        EXPECT_NE (pixel, 0xffffffffu) << "paper " << paper << " is a texture";
    }
    EXPECT_EQ (loads, 3);
    loads = 0;
    // The cache holds paper 3 at this point, so the first 5 loads and the second finds its texture
    // ready.
    for (int paper : { 5, 5 })
    {
        const int cached = gPaperTextureIndex;
        fill (paper);
        loads += gPaperTextureIndex != cached ? 1 : 0;
    }
    EXPECT_EQ (loads, 1);
    // The textures start at paper 2. Each must have an image among the program's resources,
    // including those that the cases above do not paint.
    for (int paper = 2; paper < kNumPapers; ++paper)
        EXPECT_TRUE (GetResourceImage (GetPaperInfo (paper).resource).isValid()) << paper;
}
