// Measures inserted as a user does it: the main window on the X display, Ctrl+I through its
// peer, and the "Insert Measure" dialog's own window driven by clicks and keys through its peer.
#include "MainWindowPeerFixture.h"
#include "../tasks/TaskTestFixture.h"
#include "dialogs/CAddBarDlg.h"
#include <functional>
#include "drawing/CArtist.h"
#include "score/CTrkBar.h"
#include "tasks/CTaskRunner.h"
#include "commands/CurrentRecords.h"

namespace
{
class StructureKeysPeerTest : public MainWindowPeerTest
{
protected:
    // A click at the centre of a control of the dialog, through the dialog window's peer.
    void Click (CDialog& dlg, juce::Component& c)
    {
        auto* peer = dlg.m_frame.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = dlg.m_frame.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        m_time += 1000; // never a double click
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        // the pointer arrives first, as a real one does, then presses and lets go
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, m_time - 100);
        juce::ModifierKeys::currentModifiers = down;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, down, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, m_time);
        juce::ModifierKeys::currentModifiers = {};
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, m_time + 10);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    // Runs the message loop until `ready` holds (the X server maps and focuses windows in its
    // own time, later on a loaded machine), at most ten seconds; whether it held.
    static bool WaitFor (const std::function<bool()>& ready)
    {
        for (int i = 0; i < 200 && ! ready(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return ready();
    }
    static int LiveNotes (CScore& s, int bar)
    {
        int n = 0;
        for (int t = 0; t < s.GetNumTracks(); ++t)
            for (CScoreItem* it = nullptr; s.GetTrkBar (t, bar)->GetNextItem (it, NOTE_OBJ);)
                n += it->IsDeleted() ? 0 : 1;
        return n;
    }

    int64_t m_time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (StructureKeysPeerTest, CtrlIInsertsTwoMeasuresAfterTheCurrentOne)
{
    CScore* shown = gActiveScore;
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (shown->GetNumBars(), 8);
    ASSERT_EQ (shown->GetNumTracks(), 2);
    const int cursorBar = shown->GetCursor().m_bar;
    const std::string original = TaskCheck::Saved (*shown);
    int dialogs = 0;
    // the dialog runs its own modal loop; the user's input reaches it through its window
    answer = [&] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CAddBarDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        ++dialogs;
        juce::MessageManager::callAsync ([this, dlg] {
            dlg->m_frame.setVisible (true);
            EXPECT_TRUE (WaitFor ([dlg] { return dlg->m_frame.isShowing() && dlg->m_frame.getPeer() != nullptr; }));
            EXPECT_FALSE (dlg->m_bAfter) << "it opens on \"Before current measure\"";
            auto* peer = dlg->m_frame.getPeer();
            // the server grants the focus only to a window it has mapped: asked until it holds
            EXPECT_TRUE (GiveXFocus (dlg->m_frame)) << "the dialog's window has no focus";
            Click (*dlg, dlg->m_count); // the field opens for typing
            EXPECT_TRUE (WaitFor ([dlg] {
                auto* editor = dlg->m_count.getCurrentTextEditor();
                return editor != nullptr && editor->hasKeyboardFocus (true);
            })) << "the click opens the field";
            peer->handleKeyPress (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
            peer->handleKeyPress (juce::KeyPress ('2', {}, '2'));
            peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            Click (*dlg, dlg->m_afterBtn);
            EXPECT_TRUE (dlg->m_bAfter);
            Click (*dlg, dlg->m_doneBtn);
            if (dlg->m_frame.isCurrentlyModal())
                dlg->EndDialog (0); // the clicks did not end it: cancel so that the loop returns
        });
        return TModalAnswer { dlg->m_frame.runModalLoop(), {} };
    };
    Key (juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (dialogs, 1);
    ASSERT_EQ (shown->GetNumBars(), 10);
    EXPECT_EQ (CTaskRunner::GetUndoText (*shown), "Undo Insert Measure(s)");
    Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0));
    {
        CScore s;
        ASSERT_EQ (s.Open (m_file, gArtist, {}), 0);
        ASSERT_EQ (s.GetNumBars(), 10);
        EXPECT_EQ (LiveNotes (s, cursorBar + 1), 0);
        EXPECT_EQ (LiveNotes (s, cursorBar + 2), 0);
    }
    gActiveScore = shown;
    const std::string inserted = TaskCheck::Saved (*shown);
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (shown->GetNumBars(), 8);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*shown), original));
    Key (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (shown->GetNumBars(), 10);
    EXPECT_TRUE (TaskCheck::SameDocument (TaskCheck::Saved (*shown), inserted));
    // "Insert Measure After" on the last measure appends one, without a dialog
    shown->SetCurrent (0, 0, shown->GetNumBars() - 1, 0);
    gDocManager.DoCommand (9218, -1);
    EXPECT_EQ (dialogs, 1);
    EXPECT_EQ (shown->GetNumBars(), 11);
}
