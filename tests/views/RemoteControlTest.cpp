// The controller keyboard's remote control: control changes from an input named like the
// controller, carried out by the transport's tick on the mixer, the undo list and the transport.
#include "MainViewFixture.h"
#include "commands/CurrentRecords.h"
#include <set>
#include <thread>
#include "audio/CAudioEngine.h"
#include "playback/CMidi.h"
#include "playback/DispatchMidiInput.h"
#include "score/CTrack.h"
#include "views/CMixerView.h"
#include "views/RemoteControl.h"

namespace
{
class RemoteControlTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        MainViewTest::SetUp();
        m_savedHub = gCurMidi;
        m_hub = std::make_unique<CMidi>();
        ResetRemote();
        // the strips have their buses (and MIDI ranges) only with the score's graph
        gAudioEngine = &m_engine;
        ASSERT_NE (OpenNamedTracks ("Remote.kstx", 12), nullptr);
        if (gActiveScore->m_audioGraphSlot < 0)
            gActiveScore->InitAudioEngine (true);
        View().ShowMixer (true);
        ASSERT_NE (gMixerView, nullptr);
        gMixerView->RebuildStrips();
    }
    void TearDown() override
    {
        ResetRemote();
        m_hub.reset();
        gCurMidi = m_savedHub;
        answer = [] (const TModalRequest&) { return TModalAnswer { -1, {} }; };
        gDocManager.CloseAll();
        gAudioEngine = m_savedEngine;
        MainViewTest::TearDown();
    }
    static void ResetRemote()
    {
        gRemoteAction.store (0);
        gRemoteShift.store (false);
        gRemoteMuteMode.store (false);
        gUndoRedoToggle = false;
        std::fill (std::begin (gRemoteFaderHold), std::end (gRemoteFaderHold), 0);
        std::fill (std::begin (gRemoteKnobHold), std::end (gRemoteKnobHold), 0);
        PostTransportRequest (0);
    }
    void CC (int controller, int value)
    {
        static const TMidiSource controllerKeys { "Impact LX61 MIDI 1" };
        DispatchMidiInput (&controllerKeys, juce::MidiMessage::controllerEvent (1, controller, value));
    }
    void Press (int controller)
    {
        CC (controller, 127);
        CC (controller, 0);
    }
    void Ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            Bar().Tick();
    }

    CAudioEngine* m_savedEngine = gAudioEngine;
    CAudioEngine m_engine;
    std::unique_ptr<CMidi> m_hub;
    CMidi* m_savedHub = nullptr;
};
} // namespace

TEST_F (RemoteControlTest, AFaderTakesOverOnlyNearTheStripVolumeAndMustBeCaughtAgainAfterASecond)
{
    gMixerView->SetTrackFader (2, 100);
    struct TStep
    {
        int value, volume, ticksBefore;
    };
    const TStep steps[] = {
        { 10, 100, 0 },  // far away: nothing
        { 97, 97, 0 },   // within 5: takes over
        { 60, 60, 0 },   // and follows
        { 120, 120, 48 }, // still in charge on the 49th tick after its last move
        { 20, 120, 49 },  // on the 50th it has to be caught again
        { 118, 118, 0 },
    };
    for (const auto& s : steps)
    {
        Ticks (s.ticksBefore);
        CC (14, s.value); // fader 3
        Ticks (1);
        EXPECT_EQ (gMixerView->GetTrackFader (2), s.volume) << s.value;
    }
    EXPECT_EQ (gMixerView->GetTrackFader (1), gMixerView->GetTrackFader (3)); // no other strip moved
}

TEST_F (RemoteControlTest, OnTheSecondBankKnobOneSetsStripNinesPanWithItsOwnHold)
{
    gMixerView->m_bank = 1;
    gMixerView->SetTrackPan (9, 64);
    gMixerView->SetTrackPan (1, 64);
    CC (31, 66);
    Ticks (1);
    EXPECT_EQ (gMixerView->GetTrackPan (9), 66);
    EXPECT_EQ (gMixerView->GetTrackPan (1), 64);
    EXPECT_EQ (gRemoteKnobHold[1], kRemoteHoldTicks);
    EXPECT_EQ (gRemoteFaderHold[1], 0);
}

TEST_F (RemoteControlTest, ShiftedUndoButtonAlternatesUndoAndRedo)
{
    CScore* s = gMainScore;
    ASSERT_NE (gDocManager.BeginTask ("Remote Step"), nullptr);
    ASSERT_EQ (s->m_undoPos, 1);
    CC (108, 127); // shift held
    const int64_t expected[] = { 0, 1, 0 };
    for (int64_t pos : expected)
    {
        Press (105);
        Ticks (1);
        EXPECT_EQ (s->m_undoPos, pos);
    }
    CC (108, 0);
}

TEST_F (RemoteControlTest, TransportButtonsActOnReleaseOnly)
{
    const int bar = gActiveScore->GetCursor().m_bar;
    CC (104, 127);
    Ticks (1);
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, bar);
    CC (104, 0);
    Ticks (1);
    EXPECT_EQ (gActiveScore->GetCursor().m_bar, bar + 1);
}

TEST_F (RemoteControlTest, TrackButtonsBeyondTheLastTrackDoNothing)
{
    gMixerView->m_bank = 1;
    CC (29, 127); // mute mode
    Press (25);   // track 12 of 12
    Ticks (1);
    for (int t = 0; t < 12; ++t)
        EXPECT_FALSE (gActiveScore->GetTrack (t)->IsMuted (-1)) << t;
    Press (21); // track 8
    Ticks (1);
    EXPECT_TRUE (gActiveScore->GetTrack (8)->IsMuted (-1));
    CC (29, 0); // solo mode
    Press (22); // track 9
    Ticks (1);
    EXPECT_TRUE (gActiveScore->GetTrack (9)->IsSoloed (-1));
}

TEST_F (RemoteControlTest, MachineControlPlayStartsTheTransport)
{
    const TMidiSource anyDevice { "Some Keys" };
    const uint8_t play[6] = { 0xf0, 0x7f, 0x7f, 0x06, 0x02, 0xf7 };
    DispatchMidiInput (&anyDevice, juce::MidiMessage (play, 6, 0.0));
    Ticks (1);
    EXPECT_EQ (gTransportState, 1);
    CTransport::DoCommand (12291);
}

TEST_F (RemoteControlTest, ControlsPostedFromAnotherThreadAreTakenWhole)
{
    // the MIDI thread posts while the timer takes: every value seen belongs to a posted pair
    gMixerView->SetTrackFader (0, 64);
    std::atomic<bool> done { false };
    std::thread midi ([&] {
        for (int i = 0; i < 2000; ++i)
            CC (12, 60 + i % 8);
        done = true;
    });
    std::set<int> seen;
    // taken at least once: on a loaded machine the thread can post all before the first take
    do
    {
        Ticks (1);
        seen.insert (gMixerView->GetTrackFader (0));
    } while (! done);
    midi.join();
    Ticks (1);
    ASSERT_FALSE (seen.empty());
    EXPECT_GE (*seen.begin(), 60);
    EXPECT_LE (*seen.rbegin(), 67);
    // the last pair posted (controller 12, 60 + 1999 % 8) is the one that stays
    EXPECT_EQ (gMixerView->GetTrackFader (0), 67);
}
