/*
 * Drives playback by hand, a millisecond call or a tick at a time, and checks what the MIDI hub
 * sends and how far the sequencer moves. The MidiHub tests share the global hub and sequencer
 * state, which the fixture restarts on a fresh score, and read the sent messages from the
 * fixture's log. Tests that change the sync settings or the start position call StartPlay again,
 * since the opening messages go out there. The MidiDevices tests instead open a whole audio engine
 * and send through its device slots.
 */
#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "commands/CurrentRecords.h"
#include <atomic>
#include <cstdlib>
#include "TestPaths.h"
#include "platform/CModalSeam.h"
#include "playback/CQueue.h"
#include "playback/TMetronome.h"
#include "views/CVideo.h"

namespace
{
class MidiHub : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        score = MakePlayScore (1, 400);
        TTimeRange r;
        r.endBar = 399;
        // Playback is started first and the hub's state cleared after it, so that a test begins
        // with no pending start, count-in, click, pause or part of a tick, whatever StartPlay
        // left.
        StartPlay (gSeqState, *score, r, 0, 0, 0, false, true);
        gMidi.m_startPending = 0.0;
        gMidi.m_countIn = 0;
        gMidi.m_clickOn = false;
        gTickAccumulator = 0;
        gSeqState.pauseMs = 0;
    }
    std::unique_ptr<CScore> score;
};
} // namespace

// Each call adds the tempo, scaled by the speed, to an accumulator, and 12,500 make one tick.
// Tempo 12000 at full speed gives 12,000 x 1,000 / 12,500 = 960 ticks; half the speed or half the
// tempo gives 480.
TEST_F (MidiHub, ThousandMillisecondsPlayTempoAndSpeedWorthOfTicks)
{
    struct Case { int tempo, speed; int64_t ticks; };
    for (const Case c : { Case { 12000, 100, 960 }, Case { 12000, 50, 480 }, Case { 6000, 100, 480 } })
    {
        SCOPED_TRACE (c.speed);
        // Starts afresh for each case, so that no fraction of a tick left in the accumulator
        // shifts the next count.
        SetUp();
        gMidi.SetTempo (c.tempo);
        gPlaySpeed = c.speed;
        const int64_t before = gSeqState.currentTick;
        for (int i = 0; i < 1000; ++i)
        {
            FillAhead (gSeqState, 480);
            SequencerTick (gMidi);
        }
        EXPECT_EQ (gSeqState.currentTick - before, c.ticks);
    }
}

TEST_F (MidiHub, TempoZeroStillRuns)
{
    gMidi.SetTempo (0);
    EXPECT_EQ (gSeqState.tempo, 1);
    // At the least tempo of 1, 20,000 calls add up to 20,000: one tick at 12,500, and 7,500 left
    // over.
    for (int i = 0; i < 20000; ++i)
        gMidi.Tick (0);
    EXPECT_EQ (gSeqState.currentTick, 1);
}

TEST_F (MidiHub, PauseIdlesThatManyCalls)
{
    gMidi.SetTempo (12000);
    gSeqState.pauseMs = 5;
    for (int i = 0; i < 5; ++i)
        gMidi.Tick (0);
    EXPECT_EQ (gSeqState.currentTick, 0);
    EXPECT_EQ (gTickAccumulator, 0);
    // The sixth call is the first to count. It brings the accumulator to 12,000, still short of
    // the 12,500 a tick takes.
    gMidi.Tick (0);
    EXPECT_EQ (gTickAccumulator, 12000);
}

TEST_F (MidiHub, CountInClicksThenTheNextPeriodPlaysTickZero)
{
    gMidi.SetTempo (12500); // one tick period a call
    MetronomeSetup (gMetronome, 1920, 480, 0);
    gMidi.SetCountIn (960);
    // At one tick a call the count-in of 960 ticks uses up exactly these calls, with the score
    // held at tick 0. The call after them plays tick 0 and moves on to 1.
    for (int i = 0; i < 960; ++i)
        gMidi.Tick (0);
    EXPECT_EQ (gSeqState.currentTick, 0);
    EXPECT_EQ (gMetronome.tickInBar, 960) << "the click counted every tick of the count-in";
    gMidi.Tick (0);
    EXPECT_EQ (gSeqState.currentTick, 1);
}

TEST_F (MidiHub, PatchWordsSendOnlyTheirSetBytes)
{
    log.clear();
    // A byte of FF in the patch word means "not set", so -1, which is FF throughout, sends
    // nothing.
    EXPECT_TRUE (gMidi.SendPatch (2, 0, 3, -1, false));
    EXPECT_TRUE (log.empty());
    // Read from the top, the bytes are 00, FF, 05, FF. The first goes out as controller 0 (bank
    // select) with value 0 and the third as program change 5, both on channel nibble 3.
    EXPECT_TRUE (gMidi.SendPatch (2, 0, 3, (int32_t) 0x00FF05FFu, false));
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].bytes, (std::vector<uint8_t> { 0xB3, 0x00, 0x00 }));
    EXPECT_EQ (log[1].bytes, (std::vector<uint8_t> { 0xC3, 0x05 }));
}

TEST_F (MidiHub, SyncMessagesGoOnlyWhenSyncIsOn)
{
    log.clear();
    gPrefs.m_syncDeviceIndex = 3;
    gMidi.SendSongPosition (3, 0, 16);
    // Song position counts sixteenths of six MIDI clocks each, so 16 gives 96. The clock count is
    // kept even while sync is off and nothing is sent.
    EXPECT_EQ (gMidiClockCount, 96.0);
    EXPECT_TRUE (log.empty());
    gPrefs.m_bSendSync = 1;
    gMidi.SendSongPosition (3, 0, 34);
    gMidi.SendRealtime (3, 0, 0xFC);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].bytes, (std::vector<uint8_t> { 0xF2, 34, 0 }));
    EXPECT_EQ (log[1].bytes, (std::vector<uint8_t> { 0xFC }));
}

TEST_F (MidiHub, StartAtBarZeroSendsSongPositionStartAndAClockEveryTwentyTicks)
{
    gPrefs.m_bSendSync = 1;
    gPrefs.m_syncDeviceIndex = 3;
    log.clear();
    TTimeRange r;
    r.endBar = 399;
    StartPlay (gSeqState, *score, r, 0, 0, 0, false, true);
    // 41 ticks run from 0 to 40, so clocks fall on 0, 20 and 40: at 480 ticks a quarter note,
    // MIDI's 24 clocks are 20 ticks apart. The logged strings begin with the tick, and position
    // and start must precede the first clock.
    for (int i = 0; i < 41; ++i)
        PlayTick (gSeqState);
    std::vector<juce::String> got;
    for (const auto& c : log)
        got.push_back (c.ToString());
    EXPECT_EQ (got, (std::vector<juce::String> { "0 3 0 F2 00 00", "0 3 0 FA", "0 3 0 F8", "20 3 0 F8", "40 3 0 F8" }));
}

TEST_F (MidiHub, StartInsideTheScoreSendsItsSongPositionAndContinue)
{
    gPrefs.m_bSendSync = 1;
    gPrefs.m_syncDeviceIndex = 3;
    score->GetBar (2)->m_scoreTime = 3840;
    log.clear();
    TTimeRange r;
    r.endBar = 399;
    StartPlay (gSeqState, *score, r, 2, 250, 0, false, true);
    // The start lies at 3840 + 250 = 4090 ticks. Song position can name only whole sixteenths of
    // 120 ticks, so it is rounded down to 34, and the clock counter starts from 34 x 120 = 4080 to
    // agree with it.
    EXPECT_EQ (gSeqState.clockCounter, 4080);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].bytes, (std::vector<uint8_t> { 0xF2, 34, 0 }));
    EXPECT_EQ (log[1].bytes, (std::vector<uint8_t> { 0xFB }));
}

namespace
{
// An engine opened as start-up opens it (devices and all), in a home of its own, modal runs
// answered "cancel"; it is the current engine while it lives.
class COpenedEngine
{
public:
    explicit COpenedEngine (const char* name)
        : m_cancel ([] (const TModalRequest&) { return TModalAnswer {}; })
    {
        const juce::File home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile (name, "");
        home.createDirectory();
        ::setenv ("KESTRUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
        // The home directory is set before the engine is made, so that it is in place for anything
        // the engine looks up there. The global is pointed at the engine once its devices are
        // open.
        engine = std::make_unique<CAudioEngine>();
        engine->OpenDevices();
        gAudioEngine = engine.get();
    }
    ~COpenedEngine()
    {
        // The earlier engine is put back before this one is destroyed, so the global never points
        // at a dead engine.
        gAudioEngine = m_saved;
        engine.reset();
        ::unsetenv ("KESTRUNE_HOME");
    }

    std::unique_ptr<CAudioEngine> engine;

private:
    // Members are set up before the constructor's body runs: the modal answers are in force while
    // devices open, and m_saved holds the engine that was current before.
    CScopedModalScript m_cancel;
    CAudioEngine* m_saved = gAudioEngine;
};
} // namespace

TEST (MidiDevices, WithoutASequencerNothingIsListedAndNothingFails)
{
    if (juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "this machine has an ALSA sequencer: its outputs are listed";
    COpenedEngine opened ("no-sequencer");
    CAudioEngine& engine = *opened.engine;
    EXPECT_EQ (engine.GetOutputNames(), (juce::StringArray { "GM Player 1", "GM Player 2" }));
    // The ids take in a negative one, the two players and numbers beyond the list. Each send must
    // return true, since false means refused and makes the sequencer try the note again.
    const auto m = juce::MidiMessage::noteOn (1, 60, (uint8_t) 90);
    for (int id : { -1, 0, 1, 2, 253, 254, 1999, 2000, 3000 })
        EXPECT_TRUE (gMidi.SendMessage (id, 0, m)); // unopened and unbuilt devices drop quietly
}

// The real delivery path: the engine lists the ALSA sequencer's outputs, opens them in their
// slots, and a note handed to the hub reaches a virtual input made by this test.
TEST (MidiDevices, NoteReachesAVirtualAlsaInputThroughTheEngine)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq missing): the real MIDI output path is not tried";
    struct Catcher : juce::MidiInputCallback
    {
        // The callback comes on a MIDI thread while the test waits, hence the atomic. The note is
        // stored before the event is signalled, so the woken test reads the new value.
        std::atomic<int> note { -1 };
        juce::WaitableEvent got;
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            if (m.isNoteOn())
            {
                note = m.getNoteNumber();
                got.signal();
            }
        }
    } catcher;
    const juce::String name = "Kestrune test input " + juce::String (juce::Time::getMillisecondCounter());
    // The input has to exist before the engine opens, or the engine's list of outputs would not
    // have it.
    auto input = juce::MidiInput::createNewDevice (name, &catcher);
    if (input == nullptr)
        GTEST_SKIP() << "the ALSA sequencer refused a virtual input port";
    input->start();
    {
        COpenedEngine opened ("alsa-output");
        // An output's place in the list is also its device id. The two GM players hold 0 and 1, so
        // a listed ALSA port comes at 2 or later.
        const int id = opened.engine->GetOutputNames().indexOf (name);
        ASSERT_GE (id, 2) << opened.engine->GetOutputNames().joinIntoString (", ").toStdString();
        gMidi.SendMessage (id, 0, juce::MidiMessage::noteOn (1, 61, (uint8_t) 100));
        EXPECT_TRUE (catcher.got.wait (2000));
        EXPECT_EQ (catcher.note.load(), 61);
    }
    input->stop();
}

TEST_F (MidiHub, FirstTickTakesTheScoreTimeOfTheStartPosition)
{
    TTimeRange r;
    r.startBar = 2;
    r.endBar = 399;
    StartPlay (gSeqState, *score, r, 2, 0, 0, false, true);
    gSeqState.pauseMs = 0;
    gMidi.m_countIn = 0;
    gMidi.SetTempo (12000);
    gActiveScore = score.get();
    score->GetBar (2)->m_tempoNoteHead = 3;
    score->GetBar (2)->m_smpteTime = 4000; // as the timing pass leaves it
    const double start = score->GetTimeAt (2, 0);
    ASSERT_EQ (start, 4000.0);
    // A pending start makes the next Tick take the play time from the score position. One tick at
    // this tempo lasts 12,500 / 12,000, about 1.04 ms, which the tolerance of 2 covers.
    gMidi.m_startPending = 1.0;
    gMidi.Tick (0);
    gActiveScore = nullptr;
    EXPECT_NEAR (gPlayTimeMs.load(), start, 2.0); // and at most the one tick played
}

TEST_F (MidiHub, RestartDropsInputThatCameWhileStopped)
{
    ASSERT_NE (gCurMidiQueue, nullptr);
    gCurMidiQueue->Reset();
    gCurMidiQueue->Put (juce::MidiMessage::noteOn (1, 60, (uint8_t) 90));
    ASSERT_EQ (gCurMidiQueue->GetQueuedEvents(), 1);
    gMidi.Restart();
    EXPECT_EQ (gCurMidiQueue->GetQueuedEvents(), 0);
    EXPECT_NE (gPackTimer, nullptr); // and playback started
    // Restart leaves the pack timer running, so it is stopped here before the fixture's score goes
    // away.
    gMidi.StopPacking();
    EXPECT_EQ (gPackTimer, nullptr);
}

namespace
{
// Refuses every note message; counts the MIDI clocks asked for.
class CRefusingHub : public CMidi
{
public:
    // Hands the current-hub pointer back to the global hub, so it does not outlive this object.
    ~CRefusingHub() override { gCurMidi = &gMidi; }
    bool SendMessage (int, int, const juce::MidiMessage& m) override { return ! m.isNoteOnOrOff(); }
    bool SendClock (int, int) override
    {
        ++clocks;
        return true;
    }
    int clocks = 0;
};
} // namespace

TEST_F (MidiHub, RefusedNoteIsTriedOnceMoreThenDroppedAndTheClockIsNotRepeated)
{
    AddPlayNote (score->GetTrkBar (0, 0), 0, 0, 60);
    CRefusingHub hub;
    TTimeRange r;
    r.endBar = 399;
    gSeqState.droppedEvents = 7; // left from an earlier run: each run counts its own
    StartPlay (gSeqState, *score, r, 0, 0, 0, false, true);
    EXPECT_EQ (gSeqState.droppedEvents, 0);
    EXPECT_FALSE (PlayTick (gSeqState)); // refused: the tick waits
    EXPECT_EQ (gSeqState.currentTick, 0);
    EXPECT_TRUE (PlayTick (gSeqState)); // refused again: dropped, counted, the tick goes on
    EXPECT_EQ (gSeqState.currentTick, 1);
    EXPECT_EQ (gSeqState.droppedEvents, 1);
    // The tick was tried twice but its clock went out once: a repeated clock would put a synced
    // device ahead.
    EXPECT_EQ (hub.clocks, 1);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE (PlayTick (gSeqState));
    EXPECT_EQ (hub.clocks, 3); // ticks 0, 20 and 40
}

TEST_F (MidiHub, ScoreFarBehindTheVideoCatchesUpABoundedWayEachMillisecond)
{
    gMidi.SetTempo (12000);
    gVideoLeadMs = 0;
    gVideoFromMs = 0;
    gVideoStarted = true;
    gPlayTimeMs = 0.0;
    gVideoTime = 100.0; // the video is 100 seconds ahead
    // One tick is played first, and the count starts after it, so that what follows measures a
    // single Tick call. The full gap would be 100 s x 960 ticks.
    PlayTick (gSeqState);    // playback is ticking
    const int64_t before = gSeqState.currentTick;
    gMidi.Tick (0);
    const int64_t played = gSeqState.currentTick - before;
    gVideoTime = -1.0;
    EXPECT_GT (played, 1);
    EXPECT_LT (played, 200); // not the 96,000 ticks of the whole gap in one call
}

TEST_F (MidiHub, PlaybackSeeksAndStartsTheVideoThroughItsRequests)
{
    // Taking a request also clears it, so these calls drop what earlier tests may have left.
    gVideo.TakePlayRequest();
    gVideo.TakeStopRequest();
    gVideo.TakeSeekTime();
    gMidi.SetTempo (12000);
    gMidi.m_startPending = 1.0;
    SequencerTick (gMidi);
    EXPECT_EQ (gVideo.TakeSeekTime(), 0.0); // to the start time of the pass
    bool played = false;
    // The play request need not come on the first call, so up to 20 milliseconds are allowed, and
    // the loop ends as soon as it is seen.
    for (int i = 0; i < 20 && ! played; ++i)
    {
        FillAhead (gSeqState, 480);
        SequencerTick (gMidi);
        played = gVideo.TakePlayRequest();
    }
    EXPECT_TRUE (played);
    EXPECT_FALSE (gVideo.TakeStopRequest());
}
