// Note editing as a user does it: the main window on the X display, the keys through its peer.
#include "../commands/DocManagerFixture.h"
#include "TestPaths.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "items/CNote.h"
#include "score/CTrkBar.h"
#include "tasks/CSelect.h"
#include "views/CMainWindow.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"

namespace
{
class EditKeysPeerTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        gFlags[kFlagStepInput] = 0;
        gPrefs.m_bDragChromatic = 0;
        gMainWindow = new CMainWindow();
        gMainWindow->setBounds (0, 0, 1280, 800);
        m_file = File ("engraved-pages.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx").copyFileTo (m_file));
        ASSERT_TRUE (gDocManager.OpenScore (m_file, false));
        ASSERT_NE (gMainWindow->getPeer(), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // the first paint
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        delete gMainWindow;
        gMainWindow = nullptr;
        gCanCloseWindow = true;
        CloseTextInputBox();
        gFlags[kFlagNudging] = 0;
        gCommandManager = nullptr;
        DocManagerTest::TearDown();
    }
    void Key (const juce::KeyPress& k)
    {
        gMainWindow->getPeer()->handleKeyPress (k);
        // a key's release ends a nudge series
        gMainWindow->getPeer()->handleKeyUpOrDown (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    static CNote* FirstNote (CScore& s, int bar)
    {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        tb->LinkChain();
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (! it->IsDeleted() && it->IsNote())
                return static_cast<CNote*> (it);
        return nullptr;
    }

    juce::File m_file;
};
} // namespace

TEST_F (EditKeysPeerTest, OctaveThenNudgeUpSavesTheNewPitch)
{
    CScore* shown = gActiveScore;
    ASSERT_NE (shown, nullptr);
    const int undo = shown->GetUndoCount();
    Key (juce::KeyPress (juce::KeyPress::homeKey));
    Key (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0));
    CNote* n = FirstNote (*shown, 1);
    ASSERT_NE (n, nullptr);
    ASSERT_EQ (n->GetHead (0)->pitch, 67); // G4 in the fixture
    ASSERT_TRUE (n->IsSelected()) << "Ctrl+Right selects bar 2's first note";
    std::vector<int> others;
    {
        CTrkBar* tb = shown->GetTrkBar (0, 1);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (it != n && it->IsNote())
                others.push_back (static_cast<CNote*> (it)->GetHead (0)->pitch);
    }
    Key (juce::KeyPress ('o', {}, 'o'));
    EXPECT_EQ (FirstNote (*shown, 1)->GetHead (0)->pitch, 79);
    Key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (FirstNote (*shown, 1)->GetHead (0)->pitch, 81) << "one scale step: G5 to A5";
    EXPECT_EQ (shown->GetUndoCount(), undo + 2);
    EXPECT_EQ (shown->GetUndoText(), "Undo Nudge");
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    {
        CScore s;
        ASSERT_EQ (s.Open (m_file), 0);
        CNote* saved = FirstNote (s, 1);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->GetHead (0)->pitch, 81);
        std::vector<int> savedOthers;
        CTrkBar* tb = s.GetTrkBar (0, 1);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (it != saved && it->IsNote())
                savedOthers.push_back (static_cast<CNote*> (it)->GetHead (0)->pitch);
        EXPECT_EQ (savedOthers, others) << "the bar's other notes are unchanged";
    }
    gScore = gActiveScore = shown;
    shown->Undo();
    EXPECT_EQ (shown->GetUndoText(), "Undo Transpose");
}
