// The instrument library and the file browser as a user reaches them: the toolbar buttons, a
// double-click on a tree row and a tab click sent through the main window's peer, with the
// user's files in a private home folder.
#include "../libraries/TempHome.h"
#include "MainWindowPeerFixture.h"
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
    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    static void WaitForSlide()
    {
        for (int i = 0; i < 100 && gMainView->IsSliding(); ++i)
            Wait (20);
    }
    void Click (juce::Component* c, juce::Point<int> p, int clicks = 1)
    {
        m_time += 2000;
        Send (c, p + juce::Point<int> (-3, 2), {});
        for (int i = 0; i < clicks; ++i)
        {
            Send (c, p, juce::ModifierKeys::leftButtonModifier);
            Send (c, p, {});
        }
        Wait (100);
    }
    // The centre of a tree row in the tree's pixels.
    static juce::Point<int> RowCentre (juce::TreeViewItem* item)
    {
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
    EXPECT_EQ (s->GetUndoEntry ((int) s->GetUndoPos() - 1)->GetName(), "Insert Track");
    const juce::File saved = File ("saved.kstx");
    ASSERT_EQ (s->SaveDocument (saved.getFullPathName()), 0);
    CScore reread;
    ASSERT_EQ (reread.Open (saved.getFullPathName()), 0);
    EXPECT_EQ (reread.GetNumTracks(), 5);
    gDocManager.DoCommand (8448, 0);
    EXPECT_EQ (s->GetNumTracks(), 2);
}

TEST_F (LibraryBrowserPeerTest, BrowserTabsFilterAndADoubleClickOpens)
{
    const juce::File folder = File ("files");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (m_file.copyFileTo (folder.getChildFile ("b.kstx")));
    for (const char* name : { "a.kst", "c.KST", "d.xml", "e.mxl", "f.mid" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
    Click (gBrowserBtn, gBrowserBtn->getLocalBounds().getCentre());
    WaitForSlide();
    ASSERT_TRUE (gBrowserView->isShowing());
    CFileTree& tree = gBrowserView->GetTree();
    tree.SetRoot (folder);
    gBrowserView->m_savedRoot = folder;
    auto listed = [&tree] {
        for (int i = 0; i < 100 && tree.IsScanning(); ++i)
            Wait (20);
        Wait (50);
        juce::StringArray names = tree.GetListedNames();
        names.sort (true);
        return names.joinIntoString (",");
    };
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
    for (int i = 0; i < files->getNumRowsInTree(); ++i)
        if (auto* item = files->getItemOnRow (i); item != nullptr && item->getUniqueName().endsWith ("b.kstx"))
            row = item;
    ASSERT_NE (row, nullptr);
    Click (files, RowCentre (row), 2);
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
        m_time += 2000;
        Send (&gLibraryPanel->m_tree, inTree, {});
        Send (&gLibraryPanel->m_tree, inTree, juce::ModifierKeys::middleButtonModifier);
        Send (&gLibraryPanel->m_tree, inTree, {});
        Wait (100);
    }
    ASSERT_EQ (asked.size(), 2u) << "one menu, one chooser: the press reached the tree once";
    EXPECT_EQ (entries.joinIntoString ("|"),
               "Save Current Track as a User Preset...|Save Selected Tracks as a User Preset... (off)");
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
    gArtist->SetGraphics (GetMeasureGraphics());
    CStaff* staff = s->GetLine (0)->GetStaff (1);
    const juce::Point<int> onStaff ((staff->GetLeft() + staff->GetRight()) / 2, staff->GetStaffY (0));
    const int steps = s->GetUndoCount();
    const auto from = gMainWindow->getLocalPoint (&gLibraryPanel->m_tree, RowCentre (preset));
    const auto to = gMainWindow->getLocalPoint (pane, onStaff);
    const auto down = juce::ModifierKeys::leftButtonModifier;
    m_time += 2000;
    Send (gMainWindow, from, {});
    Send (gMainWindow, from, down);
    for (int step = 1; step <= 6; ++step)
    {
        Send (gMainWindow, from + (to - from) * step / 6, down);
        Wait (60);
    }
    Send (gMainWindow, to, {});
    Wait (400);
    ASSERT_EQ (s->GetUndoCount(), steps + 1);
    EXPECT_EQ (s->GetNumTracks(), 2) << "dropped on a staff: that track changes";
    EXPECT_EQ (s->GetTrack (1)->GetName (false), flute);
    EXPECT_EQ (s->GetTrack (0)->GetName (false), flute);
    gDocManager.DoCommand (8448, 0); // Undo
    EXPECT_EQ (s->GetTrack (1)->GetName (false), cello);
}
} // namespace
