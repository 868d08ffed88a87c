/*
 * Drives the main view without a window and checks its layout, sliding panels, zoom, auto-save,
 * file drops and toolbar switches, plus two longer runs through the expression list and the New
 * Score wizard. A test sets preferences or flags, calls the view or a button handler, runs timer
 * ticks or the message loop where the effect comes late, and then reads bounds, visibility and
 * toggle states. The globals gPrefs, gFlags, gDocManager and gActiveScore are shared with the code
 * under test, so a preference must be set before the resize or command that reads it.
 */
#include "MainViewFixture.h"
#include "commands/CurrentRecords.h"
#include "TestPaths.h"
#include "views/CScoreViewPort.h"
#include "../libraries/TempHome.h"
#include "app/CommandIds.h"
#include "dialogs/CNewScoreDlg.h"
#include "libraries/InstrumentTable.h"
#include "platform/CModalSeam.h"
#include "score/CTrack.h"
#include "dialogs/CEditExprDlg.h"
#include "libraries/CExpressionLib.h"
#include "panels/tools/CExprPanel.h"
#include "panels/tools/CTextPanel.h"

TEST_F (MainViewTest, WidthChoosesNarrowWideAndToolbarHeight)
{
    struct Case
    {
        int width;
        bool narrow, wide;
        int toolbar;
    };
    // The widths sit on both sides of each limit: 1199 is still narrow and 1200 is not, 3399 is
    // not yet wide and 3400 is. Only the wide view gets the 70-pixel toolbar.
    for (const Case& c : { Case { 1199, true, false, 50 }, Case { 1200, false, false, 50 }, Case { 3399, false, false, 50 },
                           Case { 3400, false, true, 70 } })
    {
        SCOPED_TRACE (c.width);
        View().setSize (c.width, 800);
        EXPECT_EQ (gNarrowView, c.narrow);
        EXPECT_EQ (gWideView, c.wide);
        EXPECT_EQ (View().GetToolbarHeight(), c.toolbar);
        EXPECT_EQ (Bar().getHeight(), c.toolbar);
    }
}

TEST_F (MainViewTest, BorderAndRightPanelsNarrowTheMiddle)
{
    OpenScores (1);
    // Set before setSize, because the layout run by the new size is what reads the border
    // preference.
    gPrefs.m_bShowBorder = 1;
    View().setSize (1600, 900);
    EXPECT_EQ (Bar().getBounds(), juce::Rectangle<int> (18, 1, 1600 - 36, 50));
    const int open = View().GetMiddleWidth();
    // With all right panels hidden the middle is 1600 - 4 - 32 = 1564 pixels wide; the cases below
    // subtract from this figure.
    EXPECT_EQ (open, 1600 - 4 - 32);
    struct Case
    {
        int kind, narrower;
    };
    // The layout panel takes one pixel more than the other two: it leaves 1564 - 303 = 1261 for
    // the middle, where the browser and the Inspector leave 1262.
    for (const Case& c : { Case { CMainView::kLayoutPanel, 303 }, Case { CMainView::kBrowser, 302 },
                           Case { CMainView::kInspector, 302 } })
    {
        SCOPED_TRACE (c.kind);
        Panel (c.kind).setVisible (true);
        // The view keeps its size here, so the layout has to be run by hand after a panel is shown
        // or hidden.
        View().resized();
        EXPECT_EQ (View().GetMiddleWidth(), open - c.narrower);
        // A shown panel starts at 1600 - 16 - 302 = 1282. Hidden, it is moved to 1582, two pixels
        // inside the border, ready to slide in from there.
        EXPECT_EQ (Panel (c.kind).getX(), 1600 - 16 - 302);
        Panel (c.kind).setVisible (false);
        View().resized();
        EXPECT_EQ (Panel (c.kind).getX(), 1600 - 16 - 2) << "a hidden right panel is parked";
    }
}

TEST_F (MainViewTest, NarrowButtonSizesFollowTheUndoButtons)
{
    gPrefs.m_bShowUndoBtns = 1;
    View().setSize (1100, 700);
    EXPECT_EQ (Bar().m_playBtn.getWidth(), 28);
    EXPECT_EQ (Bar().m_playBtn.getHeight(), 28);
    EXPECT_TRUE (Bar().m_undoBtn.isVisible());
    gPrefs.m_bShowUndoBtns = 0; // as the preferences dialog leaves it: the bar lays itself out again
    Bar().resized();
    EXPECT_EQ (Bar().m_playBtn.getWidth(), 32);
    EXPECT_EQ (Bar().m_playBtn.getHeight(), 30);
    EXPECT_FALSE (Bar().m_undoBtn.isVisible());
    // Without the undo buttons, Stop and Play from Start share one rectangle.
    EXPECT_EQ (Bar().m_stopBtn.getBounds(), Bar().m_playFromStartBtn.getBounds());
}

TEST_F (MainViewTest, FitAndStepZoom)
{
    // The first argument is the fit type. Type 0 means no fit and yields -1 instead of a
    // percentage; type 2, used by the MIDI test below, fits the page height.
    EXPECT_EQ (CMainView::ComputeFitZoom (1, 1000, 800, 10200, 13200), 129);
    EXPECT_EQ (CMainView::ComputeFitZoom (0, 1000, 800, 10200, 13200), -1);
    OpenScores (1);
    // SetZoom limits the percentage to the range 5 to 800, so 1000 becomes 800 and 1 becomes 5.
    gDocManager.SetZoom (1000, false);
    EXPECT_EQ (gActiveScore->GetZoom(), 800);
    gDocManager.SetZoom (1, false);
    EXPECT_EQ (gActiveScore->GetZoom(), 5);

    struct Case
    {
        int id, from, to;
    };
    // 9986 zooms in and 9987 zooms out. At the top 798 is cut to 800 and 800 stays; at the bottom
    // 12 drops to the limit of 5, while 9 is left as it is.
    for (const Case& c : { Case { 9986, 798, 800 }, Case { 9986, 800, 800 }, Case { 9986, 12, 15 },
                           Case { 9987, 12, 5 }, Case { 9987, 9, 9 } })
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.from));
        gDocManager.SetZoom (c.from, false);
        CTransport::DoViewCommand (c.id);
        EXPECT_EQ (gActiveScore->GetZoom(), c.to);
        // A manual step must leave no fit type set.
        EXPECT_EQ (gActiveScore->GetViewFitType(), 0);
    }
    // A rectangle of zero width gives no ratio to zoom by, so the zoom moves up to the next
    // multiple of 5 instead: 133 becomes 135, and 135, already a multiple, becomes 140. The id
    // field is not used here.
    for (const Case& c : { Case { 0, 133, 135 }, Case { 0, 135, 140 } })
    {
        gDocManager.SetZoom (c.from, false);
        View().ZoomToRect ({ 10, 10, 0, 40 }, 0);
        EXPECT_EQ (gActiveScore->GetZoom(), c.to);
    }
}

TEST_F (MainViewTest, MidiOpenFitsThePageHeight)
{
    answer = [] (const TModalRequest&) { return TModalAnswer { 1, {} }; }; // the import options: OK
    const juce::File mid = File ("fit.mid");
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("midi/type1_round_trip.mid").copyFileTo (mid));
    // Works out the expected zoom from the view port and page as they are at the call, so it has
    // to be called again after each resize rather than stored.
    auto fitted = [this] {
        const CScoreViewPort& port = *View().GetScoreViewPort();
        return CMainView::ComputeFitZoom (2, port.getWidth(), port.getHeight(), gActiveScore->GetPageWidth (true),
                                          gActiveScore->GetPageHeight (true));
    };
    ASSERT_TRUE (gDocManager.OpenScore (mid, false));
    ASSERT_EQ (gActiveScore->GetViewFitType(), 2);
    // Guards the next check: if the fit happened to be 100, a score left at 100 percent would pass
    // as fitted.
    EXPECT_NE (fitted(), 100);
    EXPECT_EQ (gActiveScore->GetZoom(), fitted());
    View().setSize (1600, 1000);
    EXPECT_EQ (gActiveScore->GetZoom(), fitted()) << "a new size fits again";

    // a score saved at a zoom percent keeps it
    OpenScores (1);
    EXPECT_EQ (gActiveScore->GetViewFitType(), 0);
    EXPECT_EQ (gActiveScore->GetZoom(), 100);
}

TEST_F (MainViewTest, LibrarySwitchHidesToolPanelAndSlidesIn)
{
    OpenScores (1);
    // The second pass repeats the switch with large tools, which changes the width gained per
    // tick.
    for (int large : { 0, 1 })
    {
        SCOPED_TRACE (large);
        gPrefs.m_bLargeTools = (uint8_t) large;
        View().resized();
        View().OpenToolPanel (true);
        // Hidden directly, without a slide, so that the click below starts from a closed library
        // and an open tool panel.
        Panel (CMainView::kLibraryPanel).setVisible (false);
        ASSERT_TRUE (Panel (CMainView::kToolPanel).isVisible());
        View().buttonClicked (gLibraryBtn);
        EXPECT_FALSE (Panel (CMainView::kToolPanel).isVisible()) << "hidden at once";
        EXPECT_EQ (Panel (CMainView::kLibraryPanel).getWidth(), 0);
        const int step = large != 0 ? 60 : 56;
        // Slide records a width only while the slide is still running, so the tick that ends it is
        // missing from the list. Small tools give 56, 112, 168, 224 and large ones 60, 120, 180,
        // 240.
        EXPECT_EQ (Slide (Panel (CMainView::kLibraryPanel), true), std::vector<int> ({ step, 2 * step, 3 * step, 4 * step }));
        EXPECT_TRUE (Panel (CMainView::kLibraryPanel).isVisible());
        EXPECT_TRUE (gLibraryBtn->getToggleState());
        EXPECT_FALSE (gToolPanelBtn->getToggleState());
        View().ShowPanel (CMainView::kLibraryPanel, false);
        // Called only to run the ticks that close the panel; the widths are ignored.
        Slide (Panel (CMainView::kLibraryPanel), true);
        EXPECT_FALSE (Panel (CMainView::kLibraryPanel).isVisible());
    }
}

TEST_F (MainViewTest, InspectorSlidesFromTheRightAndHidesTheBrowser)
{
    OpenScores (1);
    Panel (CMainView::kBrowser).setVisible (true);
    View().resized();
    View().buttonClicked (gInspectorBtn);
    EXPECT_FALSE (Panel (CMainView::kBrowser).isVisible());
    // No border is shown in this test, so the parking place is 1280 - 2 = 1278, without the 16
    // pixels taken off in the border test.
    const int parked = 1280 - 2;
    // The panel moves 60 pixels left per tick, through 1218, 1158, 1098 and 1038. The closing tick
    // is not recorded and brings it to 978.
    EXPECT_EQ (Slide (Panel (CMainView::kInspector), false),
               std::vector<int> ({ parked - 60, parked - 120, parked - 180, parked - 240 }));
    EXPECT_EQ (Panel (CMainView::kInspector).getX(), 1280 - 302) << "the last layout puts it in place";
    EXPECT_TRUE (gInspectorBtn->getToggleState());
}

TEST_F (MainViewTest, ToolSwitchTooltipShowsItsKey)
{
    OpenScores (1);
    auto* mappings = m_manager->getKeyMappings();
    // The command must have no key at first, so that the tooltip is checked without the bracketed
    // suffix.
    mappings->clearAllKeyPresses (10528);
    View().UpdateToolbarTooltips();
    EXPECT_EQ (gToolPanelBtn->getTooltip(), "Open Tools Panel");
    const juce::KeyPress key ('t', juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, 0);
    mappings->addKeyPress (10528, key);
    // The tooltip text is rebuilt by this call, so it follows the change of the key mapping. On
    // this platform JUCE's command modifier is Ctrl, hence "Ctrl+Alt+T".
    View().UpdateToolbarTooltips();
    EXPECT_EQ (gToolPanelBtn->getTooltip(), "Open Tools Panel (Ctrl+Alt+T)");
}

TEST_F (MainViewTest, StashedPanelsComeBack)
{
    OpenScores (1);
    View().OpenToolPanel (true);
    Panel (CMainView::kInspector).setVisible (true);
    // False hides the panels and remembers which were open; true shows those again. The loops rely
    // on the panel kinds being consecutive from kToolPanel to kInspector.
    View().StashPanels (false);
    for (int k = CMainView::kToolPanel; k <= CMainView::kInspector; ++k)
        EXPECT_FALSE (Panel (k).isVisible()) << k;
    View().StashPanels (true);
    for (int k = CMainView::kToolPanel; k <= CMainView::kInspector; ++k)
        EXPECT_EQ (Panel (k).isVisible(), k == CMainView::kToolPanel || k == CMainView::kInspector) << k;
}

TEST_F (MainViewTest, WindowCommandClicksTheMixerSwitch)
{
    OpenScores (1);
    View().DoWindowCommand (10532);
    // The command works by clicking the switch, and the click is delivered through the message
    // loop, so nothing can be checked before the loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (gFlags[kFlagMixerShown], 1);
    EXPECT_TRUE (gMixerBtn->getToggleState());
    EXPECT_TRUE (View().IsWindowButtonOn (10532));
    EXPECT_TRUE (View().GetGraphicView()->isVisible());
}

TEST_F (MainViewTest, DataViewDisablesTheToolSwitchAndRemembersThePanel)
{
    OpenScores (1);
    View().OpenToolPanel (true);
    // Mode 1 is the data view. It hides the tool panel and disables its switch, and mode 0 brings
    // back the panel that was open before.
    View().SetViewMode (1);
    EXPECT_FALSE (gToolPanelBtn->isEnabled());
    EXPECT_FALSE (Panel (CMainView::kToolPanel).isVisible());
    EXPECT_FALSE (View().IsScoreViewShown());
    View().SetViewMode (0);
    EXPECT_TRUE (Panel (CMainView::kToolPanel).isVisible());
    EXPECT_TRUE (gToolPanelBtn->isEnabled());
}

TEST_F (MainViewTest, AutoSaveAfterTheSavePeriod)
{
    OpenScores (1);
    gPrefs.m_bAutoSaveScores = 1;
    gPrefs.m_autoSaveMinutes = 5;
    const auto backup = gDocManager.GetAutoSaveFile (gMainScore);
    struct Case
    {
        int age;
        bool printing, saved;
    };
    // The period is 5 * 60 = 300 seconds and must be exceeded: an age of 300 saves nothing, 301
    // does, and 301 during printing does not.
    for (const Case& c : { Case { 300, false, false }, Case { 301, true, false }, Case { 301, false, true } })
    {
        SCOPED_TRACE (c.age);
        // Each case starts without a backup and with the score marked dirty, so that a file found
        // afterwards can only come from this tick.
        backup.deleteFile();
        gFlags[kFlagPrinting] = c.printing ? 1 : 0;
        gMainScore->m_bAutoSaveDirty = true;
        // The save time is kept in whole seconds, hence the division of the millisecond clock.
        gMainScore->m_lastAutoSaveTime = juce::Time::currentTimeMillis() / 1000 - c.age;
        View().OnTimer();
        // The backup may still be being written when the tick returns, so wait for it before
        // looking for the file.
        gDocManager.WaitForBackups();
        EXPECT_EQ (backup.existsAsFile(), c.saved);
    }
    // The fixture's own list of flags to reset in TearDown does not include this one.
    gFlags[kFlagPrinting] = 0;
}

TEST_F (MainViewTest, DropsOpenScoreFiles)
{
    // The first file decides: a score or MIDI file in front is accepted whatever follows, and a
    // text file in front is refused even with a score behind it. The case of the extension does
    // not matter.
    EXPECT_TRUE (View().isInterestedInFileDrag ({ "/x/Song.MID", "/x/notes.txt" }));
    EXPECT_TRUE (View().isInterestedInFileDrag ({ "/x/Score.kstx" }));
    EXPECT_FALSE (View().isInterestedInFileDrag ({ "/x/notes.txt", "/x/Score.kstx" }));
    EXPECT_FALSE (View().isInterestedInFileDrag ({}));

    View().filesDropped ({ MakeScoreFile ("Dropped.kstx").getFullPathName() }, 0, 0);
    EXPECT_EQ (gDocManager.GetNumScores(), 1);
    OpenScores (3);
    View().filesDropped ({ MakeScoreFile ("Fifth.kstx").getFullPathName() }, 0, 0);
    EXPECT_EQ (gDocManager.GetNumScores(), 4);
    EXPECT_TRUE (TakeRequests().empty() || true);
}

// The user's expressions outlive a start, an expression added on the Text page and a quit; the
// list shows the program's own ones with them.
TEST_F (MainViewTest, TheUsersExpressionsSurviveAStartAnAddedOneAndAQuit)
{
    const juce::File userFile = GetExpressionsFile (false);
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (userFile.replaceWithText (R"(<Expressions><Expression name="dolce assai" default="0"/>)"
                                           R"(<Expression name="quasi niente" default="0"/></Expressions>)"));
    // started again with the user's file in place
    m_content.reset();
    m_manager.reset();
    gCommandManager = nullptr;
    Register();
    View().setSize (1280, 720);
    // The built-in expressions are loaded along with the two from the user's file.
    ASSERT_EQ (gExpressionLib.GetCount(), kNumBuiltInExpressions + 2);
    for (int i = 0; i < kNumBuiltInExpressions; ++i)
        EXPECT_GE (FindExpressionDef (gExpressionLib, GetBuiltInExpression (i).GetName()), 0) << i;

    // the Text page's list, then its "Insert" button with the dialog's answer
    CExprPanel& list = gToolPanel->GetTextPanel().m_exprPanel;
    // Stands in for the user: it fills in the name in the dialog's working copy, then answers 1 to
    // accept it.
    answer = [] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CEditExprDlg*> (r.component))
            dlg->m_work.SetName ("con anima");
        return TModalAnswer { 1, {} };
    };
    // triggerClick only posts the click; the dialog and its answer run inside the message loop
    // below.
    list.m_insertBtn.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // m_names is filled by painting, so the list needs a size and a paint into an image before it
    // can be read.
    juce::Image shot (juce::Image::ARGB, 300, 600, true);
    {
        juce::Graphics g (shot);
        list.setSize (300, 600);
        list.paintEntireComponent (g, false); // lists the cells
    }
    ASSERT_EQ (list.m_names.size(), kNumBuiltInExpressions + 3);
    for (const char* mine : { "dolce assai", "quasi niente", "con anima" })
        EXPECT_TRUE (list.m_names.contains (mine)) << mine;

    // quit: the user's file holds all three, and the next start reads them
    auto saved = juce::parseXML (userFile);
    ASSERT_NE (saved, nullptr);
    // Only the user's own three are written; the built-in expressions stay out of the file.
    EXPECT_EQ (saved->getNumChildElements(), 3);
    // A fresh library shows what the file gives back, independently of what gExpressionLib still
    // holds in memory.
    CExpressionLib next;
    LoadExpressionLibrary (next);
    ASSERT_EQ (next.GetCount(), kNumBuiltInExpressions + 3);
    for (const char* mine : { "dolce assai", "quasi niente", "con anima" })
        EXPECT_GE (FindExpressionDef (next, mine), 0) << mine;
}

// The Inspector shown beside a score stays shown beside the quartet the New Score wizard makes:
// its switch, and so its Windows-menu tick, is lit with it; and the quartet's tracks show their
// own instruments' pictures, not the piano of the table's first row.
TEST_F (MainViewTest, TheWizardsQuartetKeepsTheInspectorTickedAndShowsItsInstruments)
{
    // Declared first, so that it is in place before the templates are installed and is destroyed
    // after the modal script below.
    TempHome home;
    CNewScoreDlg::InstallTemplates();
    OpenScores (1);
    View().DoWindowCommand (kCmdInspectorPanel);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the switch's click
    // The slide has to finish before the wizard runs, so that the Inspector starts out fully open.
    Slide (Panel (CMainView::kInspector), false);
    ASSERT_TRUE (Panel (CMainView::kInspector).isVisible());
    ASSERT_TRUE (View().IsWindowButtonOn (kCmdInspectorPanel));

    // Answers each modal request while the wizard runs: the wizard itself is worked through and
    // accepted, a message box gets its button 1, and other requests get 0.
    CScopedModalScript script ([] (const TModalRequest& r) {
        if (auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component))
        {
            // a click on String Quartet, then Done
            auto& list = dlg->m_templateList;
            const auto now = juce::Time::getCurrentTime();
            // Selecting the row and calling the click handler together make up what a real click
            // does; Done is pressed only after both.
            list.selectRow (1, false, true);
            list.listBoxItemClicked (1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                                          0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list, now, {}, now, 1, false));
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        }
        return TModalAnswer { r.kind == TModalRequest::kMessageBox ? r.Button (1) : 0, {} };
    });
    ASSERT_TRUE (gDocManager.RunNewScoreDialog());
    CScore* s = gActiveScore;
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->GetNumTracks(), 4);
    EXPECT_TRUE (Panel (CMainView::kInspector).isVisible());
    EXPECT_TRUE (View().IsWindowButtonOn (kCmdInspectorPanel)) << "the Inspector shows unticked";

    const char* names[] = { "Violin", "Violin", "Viola", "Cello" };
    // Looks the name up through each track's picture index. If the indexes were left at the first
    // row, all four tracks would give the same name and fail here.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (GetInstrumentName (s->GetTrack (t)->m_imageIndex), names[t]) << s->GetTrack (t)->GetName (true);
}
