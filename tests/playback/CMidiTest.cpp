#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "playback/TMetronome.h"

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

TEST_F (MidiHub, ThousandMillisecondsPlayTempoAndSpeedWorthOfTicks)
{
    struct Case { int tempo, speed; int64_t ticks; };
    for (const Case c : { Case { 12000, 100, 960 }, Case { 12000, 50, 480 }, Case { 6000, 100, 480 } })
    {
        SCOPED_TRACE (c.speed);
        SetUp();
        gMidi.SetTempo (c.tempo);
        gSpeedPercent = c.speed;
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
    gMidi.Tick (0);
    EXPECT_EQ (gTickAccumulator, 12000);
}

TEST_F (MidiHub, CountInClicksThenTheNextPeriodPlaysTickZero)
{
    gMidi.SetTempo (12500); // one tick period a call
    MetronomeSetup (gMetronome, 1920, 480, 0);
    gMidi.SetCountIn (960);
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
    EXPECT_TRUE (gMidi.SendPatch (2, 0, 3, -1, false));
    EXPECT_TRUE (log.empty());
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
    EXPECT_EQ (gSeqState.clockCounter, 4080);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].bytes, (std::vector<uint8_t> { 0xF2, 34, 0 }));
    EXPECT_EQ (log[1].bytes, (std::vector<uint8_t> { 0xFB }));
}

TEST (MidiDevices, WithoutASequencerNothingIsListedAndNothingFails)
{
    CAudioEngine engine;
    EXPECT_GE (engine.GetOutputNames().size(), 2);
    EXPECT_EQ (engine.GetOutputNames()[0], "GM Player 1");
    const auto m = juce::MidiMessage::noteOn (1, 60, (uint8_t) 90);
    for (int id : { -1, 0, 1, 2, 253, 254, 1999, 2000, 3000 })
        engine.SendMidiMessage (id, 0, m); // unopened and unbuilt devices drop quietly
    if (! juce::File ("/dev/snd/seq").exists())
    {
        EXPECT_EQ (engine.GetOutputNames().size(), 2);
    }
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
    gMidi.m_startPending = 1.0;
    gMidi.Tick (0);
    gActiveScore = nullptr;
    EXPECT_NEAR (gPlayTimeMs, start, 2.0); // and at most the one tick played
}
