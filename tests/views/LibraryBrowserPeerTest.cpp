// The instrument library and the file browser as a user reaches them: the toolbar buttons, a
// double-click on a tree row and a tab click sent through the main window's peer, with the
// user's files in a private home folder.
#include "../libraries/TempHome.h"
#include "MainWindowPeerFixture.h"
#include "app/Helpers.h"
#include "audio/CAudioEngine.h"
#include "commands/CurrentRecords.h"
#include "libraries/CSoundMaps.h"
#include "dialogs/CMIDISettingsDlg.h"
#include "dialogs/CPickInstrument.h"
#include "panels/CBrowserView.h"
#include "panels/CLibraryPanel.h"
#include "audio/CAudioEngine.h"
#include "drawing/CArtist.h"
#include "platform/CModalSeam.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"
#include "tasks/CScoreTask.h"
#include "views/CMainView.h"
#include "views/CTransport.h"

namespace
{
class LibraryBrowserPeerTest : public MainWindowPeerTest
{
protected:
    // Runs the message loop for the given time, so timers, repaints and posted callbacks go on; a
    // plain sleep would hold them up.
    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    // Polls until the panel stands still, for at most 100 turns of 20 ms, about two seconds.
    // Running out of time is no failure here, so callers check afterwards that the panel is
    // showing.
    static void WaitForSlide()
    {
        for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
            Wait (20);
    }
    void Click (juce::Component* c, juce::Point<int> p, int clicks = 1)
    {
        m_mouse.Click (*c, p, {}, clicks, PeerMouse::Approach::beside);
        Wait (100);
    }
    // The centre of a tree row in the tree's pixels.
    static juce::Point<int> RowCentre (juce::TreeViewItem* item)
    {
        // With true the position is relative to the visible top left of the tree view, so it
        // allows for scrolling and can be clicked as it is. Opening a folder can move the rows, so
        // ask for it just before the click.
        return item->getItemPosition (true).getCentre();
    }

    TempHome m_home; // made before the window: the panels read the user's folders at start
};

TEST_F (LibraryBrowserPeerTest, DoubleClickOnThreePartsAddsThreeTracksAsOneStep)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 2);
    const int steps = s->GetUndoCount();
    ASSERT_NE (gLibraryBtn, nullptr);
    Click (gLibraryBtn, gLibraryBtn->getLocalBounds().getCentre());
    WaitForSlide();
    ASSERT_TRUE (gLibraryPanel->isShowing());
    CLibraryItem* defaults = gLibraryPanel->m_root->GetSubItem (0);
    ASSERT_EQ (defaults->m_name, "Default Track (Multi-timbral)") << "no presets in the fresh home";
    Click (&gLibraryPanel->m_tree, RowCentre (defaults)); // opens the folder
    ASSERT_TRUE (defaults->isOpen());
    CLibraryItem* three = defaults->GetSubItem (2);
    ASSERT_EQ (three->m_name, "Add 3 Parts");
    Click (&gLibraryPanel->m_tree, RowCentre (three), 2);
    EXPECT_EQ (s->GetNumTracks(), 5);
    EXPECT_EQ (s->GetUndoCount(), steps + 1);
    // The undo position stands just after the last step done, so the entry before it is the one
    // the double click made.
    EXPECT_EQ (s->GetUndoEntry ((int) s->GetUndoPos() - 1)->GetName(), "Insert Track");
    const juce::File saved = File ("saved.kstx");
    ASSERT_EQ (s->SaveDocument (saved.getFullPathName()), 0);
    // A second score reads the file back, which shows that the new tracks were saved and are not
    // only in the open score.
    CScore reread;
    ASSERT_EQ (reread.Open (saved.getFullPathName(), gArtist, {}), 0);
    EXPECT_EQ (reread.GetNumTracks(), 5);
    // Command 8448 is Undo. One call has to take the three parts away together, from 5 tracks back
    // to 2.
    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (s->GetNumTracks(), 2);
}

// Instruments double-clicked one after another stand in the order entered: each goes below the
// current track and becomes the current track.
TEST_F (LibraryBrowserPeerTest, DoubleClickedInstrumentsStandInTheOrderEntered)
{
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 2);
    const juce::String flute = s->GetTrack (0)->GetName (false), cello = s->GetTrack (1)->GetName (false);
    ASSERT_NE (flute, cello);
    // The current track decides where an instrument goes in. Starting from the first track puts
    // the new ones between the flute and the cello.
    s->SetCurrent (0, 0, 0, 0);
    const int steps = s->GetUndoCount();
    Click (gLibraryBtn, gLibraryBtn->getLocalBounds().getCentre());
    WaitForSlide();
    ASSERT_TRUE (gLibraryPanel->isShowing());
    CLibraryItem* defaults = gLibraryPanel->m_root->GetSubItem (0);
    ASSERT_EQ (defaults->m_name, "Default Track (Multi-timbral)");
    Click (&gLibraryPanel->m_tree, RowCentre (defaults));
    ASSERT_TRUE (defaults->isOpen());
    CLibraryItem* one = defaults->GetSubItem (0);
    // An entry without sub-items is an instrument and not a folder, so the double click enters it
    // instead of opening a branch.
    ASSERT_EQ (one->getNumSubItems(), 0);
    // After the first pass the order is flute, new, cello with track 1 current. After the second
    // it is flute, new, new, cello with track 2 current, so the cello has moved from index 1 to 3.
    // The undo below brings it to 2.
    for (int entered = 1; entered <= 2; ++entered)
    {
        Click (&gLibraryPanel->m_tree, RowCentre (one), 2);
        ASSERT_EQ (s->GetNumTracks(), 2 + entered);
        EXPECT_EQ (s->ValidateCurrent()->m_track, entered) << "the new track is current";
        EXPECT_EQ (s->GetUndoCount(), steps + entered) << "one undo step each";
    }
    EXPECT_EQ (s->GetTrack (0)->GetName (false), flute);
    EXPECT_EQ (s->GetTrack (3)->GetName (false), cello);
    gDocManager.DoCommand (8448, 0);
    ASSERT_EQ (s->GetNumTracks(), 3);
    EXPECT_EQ (s->GetTrack (0)->GetName (false), flute);
    EXPECT_EQ (s->GetTrack (2)->GetName (false), cello);
}

TEST_F (LibraryBrowserPeerTest, BrowserTabsFilterAndADoubleClickOpens)
{
    const juce::File folder = File ("files");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (m_file.copyFileTo (folder.getChildFile ("b.kstx")));
    // Only b.kstx is a real score, as it is the one opened later; the others just need a name to
    // be listed. The upper-case extension checks that the filter ignores case, and the .xml and
    // .mxl files must stay out of both lists read below.
    for (const char* name : { "a.kst", "c.KST", "d.xml", "e.mxl", "f.mid" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
    Click (gBrowserBtn, gBrowserBtn->getLocalBounds().getCentre());
    WaitForSlide();
    ASSERT_TRUE (gBrowserView->isShowing());
    CFileTree& tree = gBrowserView->GetTree();
    tree.SetRoot (folder);
    // The view's stored root is set along with the tree's, so both name the test folder when the
    // tabs are clicked.
    gBrowserView->m_savedRoot = folder;
    // Waits for the folder scan, about two seconds at most, and a little longer for the list to
    // settle. The names are sorted without regard to case, so the order in which the scan found
    // them does not matter.
    auto listed = [&tree] {
        for (int i = 0; i < 100 && tree.IsScanning(); ++i)
            Wait (20);
        Wait (50);
        juce::StringArray names = tree.GetListedNames();
        names.sort (true);
        return names.joinIntoString (",");
    };
    // The tabs are taken as four equal parts of the width. At 400 pixels a tab is 100 wide, so the
    // fourth is clicked at x = 350 and the first at x = 50.
    const int tabWidth = gBrowserView->getWidth() / 4;
    Click (gBrowserView, { 3 * tabWidth + tabWidth / 2, 9 }); // "MIDI"
    EXPECT_EQ (gBrowserView->GetCurrentTab(), 3);
    EXPECT_EQ (listed(), "f.mid");
    Click (gBrowserView, { tabWidth / 2, 9 }); // "Scores"
    EXPECT_EQ (listed(), "a.kst,b.kstx,c.KST");

    juce::FileTreeComponent* files = tree.m_pTree;
    ASSERT_NE (files, nullptr);
    Wait (200);
    juce::TreeViewItem* row = nullptr;
    // In a JUCE file tree an item's unique name is its full path, so the end of it is compared
    // with the file name. A row can have no item, hence the null check.
    for (int i = 0; i < files->getNumRowsInTree(); ++i)
        if (auto* item = files->getItemOnRow (i); item != nullptr && item->getUniqueName().endsWith ("b.kstx"))
            row = item;
    ASSERT_NE (row, nullptr);
    Click (files, RowCentre (row), 2);
    // The fixture's score stays open and the copy is added as a second one, which becomes the
    // active score.
    ASSERT_EQ (gDocManager.GetNumScores(), 2);
    EXPECT_EQ (gActiveScore->GetFile(), folder.getChildFile ("b.kstx"));
}
TEST_F (LibraryBrowserPeerTest, AMiddleClickSavesATrackAsAPresetThatDragsOntoAStaff)
{
    // presets keep the track's sound: the score needs its graph in an engine
    CAudioEngine engine;
    struct TEngineBack
    {
        CAudioEngine* saved = gAudioEngine;
        ~TEngineBack() { gAudioEngine = saved; }
    } back;
    gAudioEngine = &engine;
    CScore* s = gActiveScore;
    s->InitAudioEngine (false);
    ASSERT_EQ (s->GetNumTracks(), 2);
    const juce::String flute = s->GetTrack (0)->GetName (false), cello = s->GetTrack (1)->GetName (false);
    ASSERT_NE (flute, cello);
    s->SetCurrent (0, 0, 0, 0);
    Click (gLibraryBtn, gLibraryBtn->getLocalBounds().getCentre());
    WaitForSlide();
    ASSERT_TRUE (gLibraryPanel->isShowing());

    // the middle button on the tree: the menu, then the file chooser at the suggested file
    std::vector<TModalRequest::Kind> asked;
    juce::StringArray entries;
    juce::File chosen;
    {
        // Two kinds of request are expected in turn. The popup menu has its entries noted,
        // disabled ones marked "(off)", and gets its item 1 chosen. The file chooser is then
        // accepted with the file it suggested.
        CScopedModalScript script ([&] (const TModalRequest& r) {
            asked.push_back (r.kind);
            if (r.kind == TModalRequest::kPopupMenu)
            {
                for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                    entries.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
                return TModalAnswer { 1, {} };
            }
            chosen = r.start;
            return TModalAnswer { 1, r.start };
        });
        const juce::Point<int> inTree (20, 20);
        m_mouse.Pause();
        // A move without buttons, the press and the release are sent one by one, because Click
        // above does not take a button.
        Send (&gLibraryPanel->m_tree, inTree, {});
        Send (&gLibraryPanel->m_tree, inTree, juce::ModifierKeys::middleButtonModifier);
        Send (&gLibraryPanel->m_tree, inTree, {});
        Wait (100);
    }
    ASSERT_EQ (asked.size(), 2u) << "one menu, one chooser: the press reached the tree once";
    EXPECT_EQ (entries.joinIntoString ("|"),
               "Save Current Track as a User Preset...|Save Selected Tracks as a User Preset... (off)");
    // The suggestion is built from the current track's name, the flute's since SetCurrent above,
    // inside the preset folder. The file must exist by now, so the save was finished within the
    // script.
    EXPECT_EQ (chosen, CLibraryPanel::GetPresetFolder().getChildFile (flute + ".xml"));
    ASSERT_TRUE (chosen.existsAsFile());

    // the tree shows it under "User Presets"; pressed and carried onto the Cello's staff
    CLibraryItem* presets = gLibraryPanel->m_root->GetSubItem (0);
    ASSERT_EQ (presets->m_name, "User Presets");
    Click (&gLibraryPanel->m_tree, RowCentre (presets));
    ASSERT_TRUE (presets->isOpen());
    ASSERT_EQ (presets->getNumSubItems(), 1);
    CLibraryItem* preset = presets->GetSubItem (0);
    EXPECT_EQ (preset->m_name, flute);
    Click (&gLibraryPanel->m_tree, RowCentre (preset));
    CPagePane* pane = gScoreView->GetPagePane (0);
    ASSERT_NE (pane, nullptr);
    CStaff* staff = s->GetLine (0)->GetStaff (1);
    const CPage* page = s->GetPage (0);
    const juce::Point<int> onStaff ((staff->GetLeft (page) + staff->GetRight (page)) / 2, staff->GetStaffY (page, 0));
    const int steps = s->GetUndoCount();
    // The drag starts in the tree and ends in the page pane, so both points are turned into the
    // main window's pixels and the whole drag is sent there.
    const auto from = gMainWindow->getLocalPoint (&gLibraryPanel->m_tree, RowCentre (preset));
    const auto to = gMainWindow->getLocalPoint (pane, onStaff);
    const auto down = juce::ModifierKeys::leftButtonModifier;
    m_mouse.Pause();
    Send (gMainWindow, from, {});
    Send (gMainWindow, from, down);
    // The button stays down over six equal moves. Multiplying before dividing keeps rounding from
    // adding up, and step 6 lands exactly on `to`. The waits let the drag be handled between
    // moves.
    for (int step = 1; step <= 6; ++step)
    {
        Send (gMainWindow, from + (to - from) * step / 6, down);
        Wait (60);
    }
    // No button in the modifiers means the release, which is the drop. The wait after it leaves
    // time for the change to be made before the undo count is read.
    Send (gMainWindow, to, {});
    Wait (400);
    ASSERT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (s->GetNumTracks(), 2) << "dropped on a staff: that track changes";
    EXPECT_EQ (s->GetTrack (1)->GetName (false), flute);
    // The source track must keep its name: the drop changes the cello's track only, so both are
    // now called after the flute.
    EXPECT_EQ (s->GetTrack (0)->GetName (false), flute);
    gDocManager.DoCommand (8448, 0); // Undo
    EXPECT_EQ (s->GetTrack (1)->GetName (false), cello);
}
} // namespace

namespace
{
// The same with the audio engine the program starts with (made before the score opens), in
// the private home.
class DefinitionsPeerTest : public LibraryBrowserPeerTest
{
protected:
    // The engine has to exist and have its devices open before the base SetUp opens the score. The
    // earlier pointer is noted first, so that TearDown can put it back.
    void SetUp() override
    {
        m_savedEngine = gAudioEngine;
        {
            // Any request made while the devices open gets an empty answer, so no box can hold up
            // the test. The script ends with this block, before the base SetUp runs.
            CScopedModalScript quiet ([] (const TModalRequest&) { return TModalAnswer {}; });
            m_engine = std::make_unique<CAudioEngine>();
            m_engine->OpenDevices();
        }
        LibraryBrowserPeerTest::SetUp();
    }
    // The reverse of SetUp: the base fixture is taken down while the engine still exists, then the
    // engine goes, and the global pointer is restored last.
    void TearDown() override
    {
        LibraryBrowserPeerTest::TearDown();
        m_engine.reset();
        gAudioEngine = m_savedEngine;
    }
    // Runs the menu-bar command with this id.
    static bool Command (int id)
    {
        // Looks through the menus of the menu bar in turn and chooses the first item with this id.
        // False means that no menu holds it, so the tests assert on the result.
        ContentComp& content = *gMainWindow->GetContent();
        for (const auto& name : content.getMenuBarNames())
            if (const auto item = MenuBarItem (name, {}, id); item.itemID == id)
                return Choose (item);
        return false;
    }
    // A press and release at the centre of r (in c's pixels) through the dialog's window.
    void ClickIn (CDialog& dlg, juce::Component* c, juce::Rectangle<int> r)
    {
        // The click goes through the dialog's own frame, since a dialog is a window apart from the
        // main one that Click works on.
        m_mouse.ClickThrough (dlg.m_frame, *c, r.getCentre());
        Wait (50);
    }
    // Returns the texts of the menu and its submenus, joined for a failure message. `id` is
    // written only on a match, so the caller sets it to 0 first; with two equal texts the later
    // one counts.
    static juce::String ItemId (const juce::PopupMenu& menu, const juce::String& text, int& id)
    {
        juce::StringArray seen;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            seen.add (it.getItem().text);
            if (it.getItem().text == text)
                id = it.getItem().itemID;
        }
        return seen.joinIntoString ("|");
    }

    std::unique_ptr<CAudioEngine> m_engine;
    CAudioEngine* m_savedEngine = nullptr;
};
} // namespace

// A MIDI device's definition as a user sets it up: MIDI Settings gives GM Player 2 the
// "Studio Strings" definition; Insert Instrument on that device offers its violin in the
// chooser's columns; the track plays the violin's program.
TEST_F (DefinitionsPeerTest, AnOutputsDefinitionOffersItsInstrumentsInTheChooser)
{
    // The engine is already open when this file is written, so the definition has to be found
    // afterwards, without a restart.
    WriteTestFile (GetMidiDeviceMapsFolder().getChildFile ("Strings/Studio Strings.xml"),
                   "<VSTNameDocument name=\"Studio Strings\"><Device name=\"Studio Strings\" usesPatchNames=\"yes\"/><Instruments>"
                   "<Menu name=\"Strings\" bankHigh=\"1\" bankLow=\"2\"><Instrument name=\"Violin\" prgChg=\"41\" soundID=\"strings.violin\"/>"
                   "<Instrument name=\"Viola\" prgChg=\"42\" soundID=\"strings.viola\" clef=\"alto\"/></Menu></Instruments></VSTNameDocument>");
    CScore* s = gActiveScore;
    const int tracks = s->GetNumTracks();
    juce::String menus;
    // This is entered again while it is still running: a click inside a dialog's branch can open a
    // popup menu, whose request comes back here and is answered by the last branch. The outer call
    // then goes on with its checks.
    answer = [&] (const TModalRequest& r) -> TModalAnswer
    {
        if (auto* dlg = dynamic_cast<CMIDISettingsDlg*> (r.component))
        {
            // The frame is made visible so that the clicks have a real window to go through, and
            // the wait gives it time to appear. It is hidden again before the answer is returned.
            dlg->m_frame.setVisible (true);
            Wait (100);
            // GM Player 2's instrument name, then Done
            ClickIn (*dlg, &dlg->m_instrumentList, dlg->m_instrumentList.getRowPosition (1, true));
            EXPECT_EQ (dlg->m_outputs[1].userName, "Studio Strings");
            ClickIn (*dlg, &dlg->m_doneBtn, dlg->m_doneBtn.getLocalBounds());
            dlg->m_frame.setVisible (false);
            return { dlg->m_endResult, {} };
        }
        if (auto* pick = dynamic_cast<CPickInstrument*> (r.component))
        {
            pick->m_frame.setVisible (true);
            Wait (100);
            ClickIn (*pick, &pick->m_kindBtn[0], pick->m_kindBtn[0].getLocalBounds()); // "MIDI Device"
            // The device picked from the button's menu must be index 1 again, the output that was
            // given the definition in MIDI Settings.
            EXPECT_EQ (pick->m_device, 1);
            // the violin in the columns
            bool clicked = false;
            // The flag is part of both loop conditions, so the search stops right after the click
            // and does not read on in columns that the click may have changed.
            for (int c = 0; c < pick->m_browser.m_numColumns && ! clicked; ++c)
                for (int row = 0; row < pick->m_browser.m_columns[c].numRows && ! clicked; ++row)
                    if (pick->m_browser.m_columns[c].rows[(size_t) row].name == "Violin")
                    {
                        ClickIn (*pick, &pick->m_browser.m_lists[c], pick->m_browser.m_lists[c].getRowPosition (row, true));
                        clicked = true;
                    }
            EXPECT_TRUE (clicked);
            ClickIn (*pick, &pick->m_doneBtn, pick->m_doneBtn.getLocalBounds());
            pick->m_frame.setVisible (false);
            return { pick->m_endResult, {} };
        }
        if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
        {
            int id = 0;
            menus << ItemId (*r.menu, "Studio Strings", id) << "\n";
            // The two dialogs word the choice differently: one menu has the bare definition name,
            // the other puts the device in front. If neither text is found, id stays 0 and the
            // menu is left without a choice.
            if (id == 0)
                ItemId (*r.menu, "GM Player 2 - Studio Strings", id);
            return { id, {} };
        }
        return {};
    };
    ASSERT_TRUE (Command (10241)) << "MIDI Settings";
    // The engine's output and the sound maps are asked separately, as both must know the
    // definition for the same device index 1.
    EXPECT_EQ (gAudioEngine->GetMidiOutputName (1, true), "Studio Strings");
    EXPECT_EQ (gSoundMaps.GetLibraryName (1, 0), "Studio Strings");

    ASSERT_TRUE (Command (8960)) << "Insert Instrument";
    ASSERT_EQ (s->GetNumTracks(), tracks + 1) << menus;
    const CTrack* violin = nullptr;
    // The new track is looked for by name, so the test does not depend on where it was inserted.
    for (int t = 0; t < s->GetNumTracks(); ++t)
        if (s->GetTrack (t)->GetName (true) == "Violin")
            violin = s->GetTrack (t);
    ASSERT_NE (violin, nullptr);
    EXPECT_EQ (violin->m_voices[0].deviceId, 1);
    // The definition's prgChg counts from 1 and the track's program from 0, so 41 in the file
    // becomes 40 here.
    EXPECT_EQ (violin->GetProgram (0), 40);

    // the engine's settings keep the definition; the saved score plays the violin's program
    const juce::String settings = m_home.Folder().getChildFile (".config/Tellwick/Kestrune 5/Audio.settings").loadFileAsString();
    EXPECT_TRUE (settings.contains ("userName=\"Studio Strings\"")) << settings;
    const juce::File saved = File ("violin.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    const char* app = std::getenv ("KESTRUNE_APP");
    // The export tool is looked for beside the program named by the environment variable. Without
    // the variable the empty File does not exist either, so the rest is skipped, after the checks
    // above have already run.
    const juce::File tool = app != nullptr ? juce::File (app).getSiblingFile ("midi_export") : juce::File();
    if (! tool.existsAsFile())
        GTEST_SKIP() << "the measuring tools are not built";
    const juce::File mid = File ("violin.mid");
    juce::ChildProcess p;
    ASSERT_TRUE (p.start (juce::StringArray { tool.getFullPathName(), saved.getFullPathName(), mid.getFullPathName() }));
    // The output is read to its end before waiting, because a child that fills its output pipe
    // would block and never finish. The wait is limited to two minutes, and the exit code is read
    // after it.
    p.readAllProcessOutput();
    p.waitForProcessToFinish (120000);
    ASSERT_EQ (p.getExitCode(), 0u);
    juce::FileInputStream in (mid);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    // JUCE also numbers program changes from 0, so 40 is the same violin as above. One is enough:
    // the exporter may send the program more than once.
    int programs40 = 0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            programs40 += e->message.isProgramChange() && e->message.getProgramChangeNumber() == 40 ? 1 : 0;
    EXPECT_GE (programs40, 1);
}
