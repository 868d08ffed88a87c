// The instrument library and the file browser as a user reaches them: the toolbar buttons, a
// double-click on a tree row and a tab click sent through the main window's peer, with the
// user's files in a private home folder.
#include "../libraries/TempHome.h"
#include "MainWindowPeerFixture.h"
#include "panels/CBrowserView.h"
#include "panels/CLibraryPanel.h"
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
} // namespace
