// Note editing as a user does it: the main window on the X display, the keys through its peer.
#include "MainWindowPeerFixture.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainWindow.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{
class EditKeysPeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        MainWindowPeerTest::SetUp();
        // The test expects the Up key to move by a scale step, 79 to 81, and not by a semitone to
        // 80.
        gPrefs.m_bDragChromatic = 0;
    }
    // Returns the first live note of track 0's first staff and voice in the bar, passing over
    // rests and deleted items, or null if there is none. The score keeps ownership.
    static CNote* FirstNote (CScore& s, int bar)
    {
        CTrkBar* tb = s.GetTrkBar (0, bar);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (! it->IsDeleted() && it->IsNote())
                return static_cast<CNote*> (it);
        return nullptr;
    }
};
} // namespace

TEST_F (EditKeysPeerTest, OctaveThenNudgeUpSavesTheNewPitch)
{
    CScore* shown = gActiveScore;
    ASSERT_NE (shown, nullptr);
    // Steps are counted from here, so the check does not depend on what the fixture did before.
    const int undo = shown->GetUndoCount();
    Key (juce::KeyPress (juce::KeyPress::homeKey));
    Key (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0));
    CNote* n = FirstNote (*shown, 1);
    ASSERT_NE (n, nullptr);
    ASSERT_EQ (n->GetHead (0)->pitch, 67); // G4 in the fixture
    ASSERT_TRUE (n->IsSelected()) << "Ctrl+Right selects bar 2's first note";
    // The first head's pitch of each other note, compared with the saved file later to show that
    // the edits touched only the selected one.
    std::vector<int> others;
    {
        CTrkBar* tb = shown->GetTrkBar (0, 1);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRest (it, { 0, 0 });)
            if (it != n && it->IsNote())
                others.push_back (static_cast<CNote*> (it)->GetHead (0)->pitch);
    }
    Key (juce::KeyPress ('o', {}, 'o'));
    // The note is looked up afresh after each key, so the check does not rely on n surviving the
    // edit. An octave up is 67 + 12 = 79.
    EXPECT_EQ (FirstNote (*shown, 1)->GetHead (0)->pitch, 79);
    Key (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (FirstNote (*shown, 1)->GetHead (0)->pitch, 81) << "one scale step: G5 to A5";
    EXPECT_EQ (shown->GetUndoCount(), undo + 2);
    EXPECT_EQ (CTaskRunner::GetUndoText (*shown), "Undo Nudge");
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    {
        // A second score read back from disk shows what was really saved, not what the window
        // holds in memory.
        CScore s;
        ASSERT_EQ (s.Open (m_file, gArtist, {}), 0);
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
    // Makes the window's score the active one again before undoing, whatever loading the second
    // score did to the global.
    gActiveScore = shown;
    CTaskRunner::Undo (*shown);
    // One undo removes only the nudge, which leaves the octave step as the next to undo.
    EXPECT_EQ (CTaskRunner::GetUndoText (*shown), "Undo Transpose");
}
