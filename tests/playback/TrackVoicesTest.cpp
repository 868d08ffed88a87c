// A track's playback voices: setters that send and mirror into the track bus, the set-up,
// auditioned notes and key switches (no waiting on the message thread), solo and mute, the
// playback tables and the chase of switches when the cursor moves.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "RecordingHub.h"
#include "app/Flags.h"
#include "audio/CTrackDevice.h"
#include "audio/TBus.h"
#include "items/CSymbol.h"
#include "playback/CNoteOffTimer.h"
#include "../playback/SeqFixture.h"

namespace
{
// These tests change a track's voices or play through them, then compare the messages recorded by
// the hub, byte for byte, and the values mirrored into the track's bus. Calls that address a voice
// take -1 for all of them. Tests clear hub.sent before the step they measure, because earlier
// steps may have sent messages too. Note-offs may wait in the shared CNoteOffTimer, so tests that
// expect them run the message loop until they arrive, and the destructor clears the timer and the
// running flag for the next test.
class TrackVoicesTest : public ::testing::Test, public SeqFixture
{
protected:
    ~TrackVoicesTest() override
    {
        // The destructor body runs before the members are destroyed, so pending note-offs are
        // dealt with while the hub still exists.
        CNoteOffTimer::Get().Flush();
        gFlags[kFlagSeqRunning] = 0;
    }
    CRecordingHub hub; // made after the fixture's hub: it is gCurMidi
};

// A symbol at slot whose playback record plays a key switch on `key`.
void AddKeySwitch (CTrkBar* tb, int slot, int key)
{
    // A bar has 1024 slots and 1920 ticks here, so slot 100 becomes tick 187 (187.5 cut down).
    auto* sym = static_cast<CSymbol*> (tb->CreateItem (SYMBOL_OBJ, slot * 1920 / 1024));
    ASSERT_NE (sym, nullptr);
    sym->IBarItem (0, slot * 1920 / 1024, slot);
    // With the record zeroed, the key switch is the only thing the symbol plays.
    std::memset (&sym->m_playback, 0, sizeof sym->m_playback);
    // The key is stored one higher, so that 0 can mean no switch: key 10 is stored as 11.
    sym->m_playback.keySwitch0 = (int8_t) (key + 1);
}
} // namespace

TEST_F (TrackVoicesTest, VolumeForAllVoicesStoresEightSendsOneAndFillsEngineSlot)
{
    auto s = MakeScore (1, 1);
    s->InitAudioEngine (true);
    CTrack& t = s->Tracks()[0];
    ASSERT_NE (t.GetEngineInstrument(), nullptr);
    hub.sent.clear();
    // The value is kept by all eight voices, yet one message goes out. 0x5A is 90.
    t.SetVolume (-1, 90, true);
    for (const auto& v : t.m_voices)
        EXPECT_EQ (+v.volume, 90);
    EXPECT_EQ (hub.Text(), "B0 07 5A");
    // In the engine slot, controller 0 is the volume and controller 1 the pan.
    EXPECT_EQ (t.GetEngineInstrument()->GetController (0), 90);

    // voice 3 alone: sent on its own channel, the engine slot keeps voice 0's value
    t.SetChannel (3, 4);
    hub.sent.clear();
    t.SetVolume (3, 20, true);
    // Channels count from 0, so channel 4 gives status B4; 0x14 is 20.
    EXPECT_EQ (hub.Text(), "B4 07 14");
    EXPECT_EQ (t.GetEngineInstrument()->GetController (0), 90);
    // an unset value is stored, never sent
    hub.sent.clear();
    t.SetPan (-1, -1, true);
    EXPECT_TRUE (hub.sent.empty());
    EXPECT_EQ (t.GetEngineInstrument()->GetController (1), -1);
}

TEST_F (TrackVoicesTest, ResetWritesIntoNoBus)
{
    auto s = MakeScore (2, 1);
    s->InitAudioEngine (true);
    CTrack& first = s->Tracks()[0];
    CTrack& second = s->Tracks()[1];
    ASSERT_NE (first.GetEngineInstrument(), nullptr);
    ASSERT_NE (second.GetEngineInstrument(), nullptr);
    first.SetVolume (-1, 90, true);
    first.SetPan (-1, 30, true);
    second.SetVolume (-1, 70, true);
    // The bus pointer is taken now, because after the reset the track no longer gives it and the
    // test still has to read the bus.
    TBus* secondBus = second.GetEngineInstrument();
    // a track made afresh is bound to no bus: the first track's bus keeps its values
    CTrack fresh;
    fresh.Reset (s.get());
    EXPECT_EQ (fresh.GetEngineInstrument(), nullptr);
    // a bound track that is reset lets go of its bus without writing into it
    second.Reset (s.get());
    EXPECT_EQ (second.GetEngineInstrument(), nullptr);
    EXPECT_EQ (secondBus->GetController (0), 70);
    EXPECT_EQ (first.GetEngineInstrument()->GetController (0), 90);
    EXPECT_EQ (first.GetEngineInstrument()->GetController (1), 30);
}

TEST_F (TrackVoicesTest, ControllersAndPatchesSendOnlyWhatChanged)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    // A device other than 0 gets bank messages as well; the set-up test below shows device 0
    // receiving programs only.
    t.m_voices[0].deviceId = 5;
    t.SetController (-1, 91, -1, true); // -1 goes out as 0, once per voice
    EXPECT_EQ (hub.Count (0xB0, 91), 8);
    // The stored value stays -1 although 0 was sent, so an unset controller can still be told from
    // one set to 0.
    EXPECT_EQ (t.GetController (2, 91), -1);
    EXPECT_EQ (t.GetController (2, 64), 0);

    // The last argument false stores the patch without sending it.
    t.SetPatchId (2, 0x00010205, false);
    hub.sent.clear();
    t.SetPatch (2, 5, true); // the program byte is 5 already
    EXPECT_TRUE (hub.sent.empty());
    t.SetPatch (2, 6, true);
    // The patch number is sent from its high byte down: 00 as controller 0, 01 as controller 32,
    // 02 as a first program change and 06 as a second. SetPatch replaced only the low byte,
    // turning 0x00010205 into 0x00010206.
    EXPECT_EQ (hub.Text(), "B0 00 00\nB0 20 01\nC0 02\nC0 06");
    EXPECT_EQ (t.GetPatch (2), 0x00010206);
    // The bank is the patch number with its low byte cleared.
    EXPECT_EQ (t.GetBank (2), 0x00010200);
    // Asked for all voices at once, the answer is -1 and not voice 2's program 6.
    EXPECT_EQ (t.GetProgram (-1), -1);
}

TEST_F (TrackVoicesTest, SetupOfAGMPlayerSendsProgramsOnlyAndUnsetVolumeAs100)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    ASSERT_EQ (t.m_voices[0].deviceId, 0);
    t.SetPatchId (0, 0x01020304, false);
    t.SetPatchId (1, 0x01020304, false); // same channel, same patch: one message
    t.SendSetup();
    EXPECT_EQ (hub.Count (0xC0), 1);
    EXPECT_EQ (hub.Count (0xB0, 0), 0);
    EXPECT_EQ (hub.Count (0xB0, 32), 0);
    // Only the low byte of 0x01020304 reaches this device, as program 4.
    EXPECT_EQ (hub.Text().upToFirstOccurrenceOf ("\n", false, false), "C0 04");
    EXPECT_EQ (hub.Count (0xB0, 7), 8);
    for (const auto& m : hub.sent)
        if (m.bytes[0] == 0xB0 && m.bytes[1] == 7)
        {
            EXPECT_EQ (+m.bytes[2], 100);
        }
    EXPECT_EQ (hub.Count (0xB0, 91), 0) << "unset controllers are not sent";
}

TEST_F (TrackVoicesTest, AuditionSendsTheOffFromATimerWhileTheMessageThreadRuns)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    // The steps lower the sounding note, and the voice pitch is added to that: 60 - 2 - 12 = 46,
    // which is the 2E expected below.
    t.m_transposeSteps = 2;
    t.m_flags |= CTrack::kTransposed;
    t.SetVoicePitch (0, -12);
    bool ranMeanwhile = false;
    size_t sentWhenItRan = 0;
    CTrackDevice::PlayNote (t, 60, 100, 0, true);
    // The callback can run only if the message loop is free between note-on and note-off. It
    // records how many messages had been sent by then; one means the note was still sounding.
    juce::MessageManager::callAsync ([&] {
        ranMeanwhile = true;
        sentWhenItRan = hub.sent.size();
    });
    ASSERT_EQ (hub.sent.size(), 1u) << "PlayNote returns before the note-off";
    EXPECT_EQ (hub.Text(), "90 2E 64");
    // Waits at most about two seconds (100 rounds of 20 ms) and stops as soon as the off arrives.
    for (int i = 0; i < 100 && hub.sent.size() < 2; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (hub.sent.size(), 2u);
    EXPECT_EQ (hub.sent[1].bytes[0] & 0xF0, 0x80);
    EXPECT_EQ (+hub.sent[1].bytes[1], 46);
    EXPECT_GE (hub.sent[1].ms - hub.sent[0].ms, 200.0);
    EXPECT_TRUE (ranMeanwhile);
    EXPECT_EQ (sentWhenItRan, 1u);

    // velocity 0: the off follows at once
    hub.sent.clear();
    CTrackDevice::PlayNote (t, 60, 0, 0, true);
    // No message loop runs between the call and this check, so both messages must come from
    // PlayNote itself.
    EXPECT_EQ (hub.sent.size(), 2u);
}

TEST_F (TrackVoicesTest, KeySwitchOffsKeepTheirOrderAndGap)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    TPlayback pb {};
    pb.keySwitch0 = 25;  // key 24
    pb.ctrlNum0 = 2;     // controller 1
    pb.ctrlValue0 = 7;
    pb.channelNumber = 3; // channel 2, kept as the override
    // The message loop does not run during these calls, so the 50 note-offs pile up in the timer,
    // where CountPending sees them.
    for (int i = 0; i < 50; ++i)
        t.SendExpressionSwitch (-1, &pb);
    // The record holds channel 3, one above the real channel, so 2 is kept and the status bytes
    // below end in 2.
    EXPECT_EQ (s->m_channelOverride, 2);
    EXPECT_EQ (gPrefs.m_curOutputChannel, 2);
    EXPECT_EQ (hub.Count (0x92, 24), 50) << "every switch is sent at once";
    EXPECT_EQ (hub.Count (0xB2, 1), 50);
    EXPECT_EQ (CNoteOffTimer::Get().CountPending(), 50);
    for (int i = 0; i < 200 && CNoteOffTimer::Get().CountPending() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (hub.Count (0x82, 24), 50);
    const auto firstOff = std::find_if (hub.sent.begin(), hub.sent.end(), [] (const auto& m) { return m.bytes[0] == 0x82; });
    ASSERT_NE (firstOff, hub.sent.end());
    // The first note-off keeps at least 10 ms distance from the very first message sent, however
    // many switches follow.
    EXPECT_GE (firstOff->ms - hub.sent.front().ms, 10.0);
}

TEST_F (TrackVoicesTest, MuteTakesSoloAwayAndSoloTakesMuteAway)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    t.SetSolo (1, true);
    EXPECT_TRUE (t.IsSoloed (1));
    t.SetMute (1, true);
    EXPECT_TRUE (t.IsMuted (1));
    EXPECT_FALSE (t.IsSoloed (1));
    t.SetMute (2, true);
    t.SetSolo (-1, true);
    EXPECT_TRUE (t.IsSoloed (-1));
    EXPECT_FALSE (t.IsMuted (-1));
    // Soloing the whole track also wiped the mute that voice 2 had been given on its own.
    for (const auto& v : t.m_voices)
        EXPECT_EQ (+v.voiceSoloMute, 0);
    // a voice beyond the voice count has only the track's state
    t.SetNumVoices (2);
    t.SetSolo (-1, false);
    // With two voices, number 5 has no state to store into, so IsMuted falls back on the track,
    // which is not muted.
    t.SetMute (5, true);
    EXPECT_FALSE (t.IsMuted (5));
}

TEST_F (TrackVoicesTest, PlaybackTablesAnswerByMarkIndex)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    EXPECT_EQ (t.GetExpressionName (8), "custom 1");
    EXPECT_EQ (t.GetExpressionName (15), "custom 8");
    // The search ignores case and a final full stop.
    EXPECT_EQ (t.FindExpression ("Custom 1."), 8);
    EXPECT_EQ (t.FindExpression ("Staccato"), 1);
    EXPECT_EQ (t.FindExpression ("nothing"), -1);

    TPlayback out {};
    out.velValue = 77;
    // Index 36 has no playback record: the call returns false and leaves the caller's record as it
    // was.
    EXPECT_FALSE (t.GetPlayback (nullptr, 36, &out));
    EXPECT_EQ (out.velValue, 77);
    t.m_expressions.entries[3].velValue = 55;
    // Indexes from 1000 up address the expressions, so 1003 is entry 3; small ones address the
    // articulations.
    EXPECT_TRUE (t.GetPlayback (nullptr, 1003, &out));
    EXPECT_EQ (out.velValue, 55);
    EXPECT_TRUE (t.GetPlayback (nullptr, 0, &out));
    EXPECT_EQ (out.velValue, 30);

    TPlayback changed {};
    changed.durValue = 12;
    t.SetPlayback (61, &changed);
    // Index 61 refuses the change while 41 accepts it, so SetPlayback does not write to every
    // entry of the table.
    EXPECT_NE (t.m_articulations.entries[61].durValue, 12);
    t.SetPlayback (41, &changed);
    EXPECT_EQ (t.m_articulations.entries[41].durValue, 12);
}

TEST_F (TrackVoicesTest, LoadFromSoundMapsWithoutSwitchesGivesTheDefaults)
{
    auto s = MakeScore (1, 1);
    CTrack& t = s->Tracks()[0];
    // Spoils one entry first, so that the comparison with the defaults shows the load really
    // rewrote the table.
    t.m_articulations.entries[3].durValue = 99;
    t.LoadPlaybackFromSoundMaps();
    EXPECT_EQ (t.m_expressions.entries[2].durValue, 0);
    EXPECT_NE (t.m_expressions.entries[2].flags & 2, 0);
    EXPECT_EQ (std::memcmp (&t.m_expressions.entries[5], &t.m_expressions.entries[4], sizeof (TPlayback)), 0);
    TPlayback defaults[64];
    InitPlaybackTable (defaults, false);
    EXPECT_EQ (std::memcmp (t.m_articulations.entries, defaults, sizeof defaults), 0);
}

TEST_F (TrackVoicesTest, CursorMoveChasesTheSwitchesUpToItsSlotButNotWhilePlaying)
{
    auto s = MakeScore (1, 8);
    for (int b = 0; b < 8; ++b)
        AddKeySwitch (s->GetTrkBar (0, b), 100, 10 + b);
    // Measure 5 now has two switches, at slots 100 and 900, on either side of the cursor's slot
    // 500. Only the first may be chased, so key 40 must not appear.
    AddKeySwitch (s->GetTrkBar (0, 5), 900, 40);
    TScoreCursor c = s->GetCursor();
    c.m_slot = 500;
    c.m_staffRow = 0;
    c.m_voice = 0;
    s->SetCursor (c);
    s->SetCurrent (0, 0, 5, -1);
    juce::StringArray keys;
    for (const auto& m : hub.sent)
        if (m.bytes[0] == 0x90)
            keys.add (juce::String (m.bytes[1]));
    // One switch from each of measures 0 to 5, sent in score order.
    EXPECT_EQ (keys.joinIntoString (","), "10,11,12,13,14,15");

    hub.sent.clear();
    // Moving on to measure 6 would bring key 16 into reach, but the running flag holds the chase
    // back.
    gFlags[kFlagSeqRunning] = 1;
    s->SetCurrent (0, 0, 6, -1);
    EXPECT_EQ (hub.Count (0x90), 0);
}
