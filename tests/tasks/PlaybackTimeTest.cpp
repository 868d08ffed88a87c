/*
 * Sends command 8562 with notes or dynamics selected and checks the mute state and time offset it
 * leaves on them. RunDlg scripts the dialog: the case's callback inspects the preset controls and
 * changes some, then Done is pressed for it. The choices stay in gPlaybackTimeSettings after the
 * dialog closes, so a case can set them beforehand, and TearDown must reset them.
 */
#include "NoteTaskFixture.h"
#include "commands/CurrentRecords.h"
#include "app/AppGlobals.h"
#include "dialogs/COffsetDlg.h"
#include "score/CTrack.h"
#include "tasks/COffsetTimeTask.h"
#include "tasks/CTaskFactory.h"

// "Edit Playback Time" on the selection, through its dialog, and the track-id collection.
namespace
{
struct PlaybackTimeTest : NoteTaskTest
{
    void TearDown() override
    {
        gPlaybackTimeSettings = {};
        gMainScore = nullptr;
        NoteTaskTest::TearDown();
    }
    CBarItem* Dynamic (int clock, bool muted)
    {
        auto* d = static_cast<CBarItem*> (Bar (0)->CreateItem (DYNAMIC_OBJ, clock, true));
        // The last argument scales the clock from 1920 to 1024, so clock 480 gives 256.
        d->IBarItem (0, clock, clock * 1024 / 1920);
        d->SetMute (muted);
        return d;
    }
    // Runs 8562 with the dialog checked and filled by `fill`, then Done.
    void RunDlg (std::function<void (COffsetDlg&)> fill)
    {
        int runs = 0;
        CScopedModalScript script ([&] (const TModalRequest& r) {
            ++runs;
            auto* dlg = dynamic_cast<COffsetDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            fill (*dlg);
            dlg->buttonClicked (&dlg->m_doneBtn);
            return TModalAnswer { 1, {} };
        });
        Run (8562, "Edit Playback Time");
        EXPECT_EQ (runs, 1);
    }
};
} // namespace

TEST_F (PlaybackTimeTest, FirstUseMutesAndTickedPlayUnmutes)
{
    EXPECT_TRUE (CTaskFactory::IsBuilt ("COffsetTimeTask"));
    NoteIn (0, 0, 0, -6, 60);
    Dynamic (480, false);
    SelectBars (0, 0, 0, 0);
    RunDlg ([] (COffsetDlg& d) { EXPECT_FALSE (d.m_play.getToggleState()); });
    int seen = 0;
    for (CScoreItem* it = nullptr; Bar (0)->GetNextItem (it, 0);)
        if (it->GetStatus() == NOTE_OBJ || it->GetStatus() == DYNAMIC_OBJ)
        {
            ++seen;
            EXPECT_TRUE (static_cast<CBarItem*> (it)->IsMute()) << it->GetStatus();
        }
    // Without this count the loop would also pass if it met neither the note nor the dynamic.
    EXPECT_EQ (seen, 2);
    SelectBars (0, 0, 0, 0);
    RunDlg ([] (COffsetDlg& d) { d.buttonClicked (&d.m_play); });
    EXPECT_FALSE (Items (0, DYNAMIC_OBJ)[0]->IsMute());
}

TEST_F (PlaybackTimeTest, ASingleItemPresetsTheDialog)
{
    CBarItem* d = Dynamic (0, true);
    d->SetOffsetClock (-12);
    Select (d, 0, 0);
    RunDlg ([] (COffsetDlg& dlg) {
        EXPECT_FALSE (dlg.m_play.getToggleState());
        EXPECT_EQ (dlg.m_offset.GetValue(), -12);
        // The hold is shown in two fields, one quarter of 480 clocks plus 240.
        EXPECT_EQ (dlg.m_quarters.GetValue(), 1);
        EXPECT_EQ (dlg.m_clocks.GetValue(), 240);
        dlg.m_offset.SetValue (30);
        dlg.labelTextChanged (&dlg.m_offset);
        // a hold of nothing is one clock
        dlg.m_quarters.SetValue (0);
        dlg.m_clocks.SetValue (0);
        // One call is enough for both fields: the hold is worked out from the two together.
        dlg.labelTextChanged (&dlg.m_clocks);
    });
    EXPECT_EQ (gPlaybackTimeSettings.holdClocks, 1);
    EXPECT_EQ (Items (0, DYNAMIC_OBJ)[0]->GetOffsetClock(), 30);
}

TEST_F (PlaybackTimeTest, OnlyTheSelectedHeadsOffsetChanges)
{
    CNote* n = ChordIn (0, 0, 0, { { -6, 60 }, { -4, 64 } });
    Select (n, 0, 0, 1);
    // The play box starts from the remembered setting, so the note ends up unmuted without the
    // script touching the box.
    gPlaybackTimeSettings.bPlay = true;
    RunDlg ([] (COffsetDlg& d) {
        d.m_offset.SetValue (-20);
        d.labelTextChanged (&d.m_offset);
    });
    n = Notes (0)[0];
    // Only one of the two heads may carry the offset. If both had changed, the sum would be -40.
    EXPECT_EQ (n->GetHead (0)->offsetTime + n->GetHead (1)->offsetTime, -20);
    EXPECT_FALSE (n->IsMute());
}
