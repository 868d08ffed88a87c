/*
 * Checks what StartPlay sends or queues so that playback from a given place begins with the right
 * programs and controllers. Results are seen by two routes: chased dynamics wait in the sequencer
 * queue, and PlayTick delivers them to the capture outputs and the fixture's log, while start-up
 * settings go straight to the current hub, where CLogHub records them. The tests of the first
 * route therefore pass true and false as the last two arguments of StartPlay, and those of the
 * second pass false and true.
 */
#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "items/CDynamic.h"
#include "commands/CDocManager.h"
#include "score/CDocumentHost.h"

namespace
{
// Records every message handed to the hub, whatever device it is for (built-in players too).
class CLogHub : public CMidi
{
public:
    // Keeps a reference, so the vector must outlive the hub; the tests declare it outside the
    // block that holds the hub.
    explicit CLogHub (std::vector<TCaptured>& log) : m_log (log) {}
    ~CLogHub() override { gCurMidi = &gMidi; }
    // Records and reports success without calling the base class, so nothing travels on from here
    // to the capture outputs.
    bool SendMessage (int device, int port, const juce::MidiMessage& m) override
    {
        m_log.push_back ({ gSeqState.currentTick, device, port, std::vector<uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()) });
        return true;
    }

private:
    std::vector<TCaptured>& m_log;
};

// The SeqFixture base is constructed before the score member and destroyed after it, so the
// capture engine is in place for the score's whole life.
class SeqChase : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 9);

    void AddControllerDynamic (int bar, int value)
    {
        CDynamic d;
        d.IBarItem (0, 0, 0);
        d.SetPlayType (1);
        d.SetCtrlNum (11);
        d.m_value = (int16_t) value;
        score->GetTrkBar (0, bar)->InsertItem (&d, false);
    }

    std::vector<juce::String> Sent()
    {
        std::vector<juce::String> out;
        for (const auto& c : log)
            out.push_back (c.ToString());
        return out;
    }
};
} // namespace

// Start is at bar 7, so of the dynamics in bars 2, 5 and 8 only the one in bar 5 counts: value 90
// on controller 11, in hex 5A and 0B.
TEST_F (SeqChase, OnlyTheLastControllerBeforeTheStartIsChased)
{
    AddControllerDynamic (2, 40);
    AddControllerDynamic (5, 90);
    AddControllerDynamic (8, 20);
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 9, 0 }, 7, 0, 0, true, false);
    // Discards whatever StartPlay itself sent, leaving only what the first tick takes from the
    // queue.
    log.clear();
    PlayTick (gSeqState);
    EXPECT_EQ (Sent(), (std::vector<juce::String> { "0 2 0 B0 0B 5A" }));
}

// The dynamic stands exactly at the start position, not before it. The queue is counted before any
// FillAhead or PlayTick, so only chased events could be in it.
TEST_F (SeqChase, StartingAtTheBeginningChasesNothing)
{
    AddControllerDynamic (0, 40);
    StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 9, 0 }, 0, 0, 0, true, false);
    int queued = 0;
    for (TSeqEvent* e = gSeqState.queue.First(); e != nullptr; e = e->next)
        ++queued;
    EXPECT_EQ (queued, 0);
}

TEST_F (SeqChase, GmPlayerVoiceSendsOnlyItsProgramAndUnsetVolumeOnControllerOneIs96)
{
    CTrack& tr = *score->GetTrack (0);
    tr.m_numVoices = 2;
    tr.m_voices[0].deviceId = 0;
    // Only the low byte, 05, shows up in the program message. The voice's volume is still -1 from
    // MakePlayScore, and so goes out as 96 (hex 60) on controller 1.
    tr.m_voices[0].patchId = (int32_t) 0x00010A05u;
    tr.m_voices[1].deviceId = 3;
    tr.m_voices[1].channel = 1;
    tr.m_voices[1].volume = -1;
    tr.m_volumeController = 1;
    std::vector<TCaptured> sent;
    {
        CLogHub hub (sent);
        StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 9, 0 }, 0, 0, 0, false, true);
    }
    std::vector<juce::String> got;
    for (const auto& c : sent)
        if (c.bytes[0] < 0xF0)
            got.push_back (c.ToString());
    // voice 1 has no program of its own over the same bank bytes: it is not chased
    EXPECT_EQ (got, (std::vector<juce::String> { "0 0 0 C0 05", "0 0 0 B0 01 60" }));
}

TEST_F (SeqChase, PortsFromSixteenOnKeepTheirOwnEntriesAndOutputsBeyond256AreLeftOut)
{
    // 40 tracks x 8 voices, each voice on a channel and port of its own: 320 outputs
    auto big = MakePlayScore (40, 1);
    for (int t = 0; t < 40; ++t)
    {
        CTrack& tr = *big->GetTrack (t);
        tr.m_numVoices = 8;
        for (int v = 0; v < 8; ++v)
        {
            tr.m_voices[v].port = t;
            tr.m_voices[v].channel = v;
            // The sum is at most 46, so it stays within the low byte and leaves the bytes above it
            // alone.
            tr.m_voices[v].patchId = (int32_t) (0xFFFFFF00u | (uint32_t) (t + v));
        }
    }
    std::vector<TCaptured> sent;
    {
        CLogHub hub (sent);
        StartPlay (gSeqState, *big, TTimeRange { 0, 0, 0, 39, 1, 0 }, 0, 0, 0, false, true);
    }
    std::vector<TCaptured> programs;
    for (const auto& c : sent)
        if ((c.bytes[0] & 0xF0) == 0xC0)
            programs.push_back (c);
    // A hard assertion, because the lines below index into the list. 256 outputs are 32 tracks of
    // 8 voices.
    ASSERT_EQ (programs.size(), 256u);
    // the 161st output (track 20, voice 0) keeps port 20 and its own program
    EXPECT_EQ (programs[160].ToString(), "0 2 20 C0 14");
    // The last one kept is track 31, voice 7: port 31, channel 7, program 38 (hex 26).
    EXPECT_EQ (programs.back().ToString(), "0 2 31 C7 26");
}

// Play from the start: the first voice's reverb, chorus, modulation and expression go out with
// the programs; a setting left unset is not sent.
TEST_F (SeqChase, StartSendsTheFirstVoicesEffectControllers)
{
    CDocumentHost* previous = InstallDocumentHost (&gDocManager);
    CTrack& tr = *score->GetTrack (0);
    tr.m_numVoices = 1;
    tr.m_voices[0].deviceId = 3;
    tr.m_voices[0].channel = 2;
    tr.m_voices[0].reverb = 40;
    tr.m_voices[0].chorus = 20;
    tr.m_voices[0].modulation = -1;
    tr.m_voices[0].expression = 100;
    std::vector<TCaptured> sent;
    {
        CLogHub hub (sent);
        StartPlay (gSeqState, *score, TTimeRange { 0, 0, 0, 0, 9, 0 }, 0, 0, 0, false, true);
    }
    InstallDocumentHost (previous);
    std::vector<juce::String> controllers;
    // Volume (7) and pan (10) are filtered out. What remains is 91, 93 and 11 (hex 5B, 5D, 0B) on
    // channel 2, with no controller 1 because modulation is -1.
    for (const auto& c : sent)
        if ((c.bytes[0] & 0xF0) == 0xB0 && c.bytes[1] != 7 && c.bytes[1] != 10)
            controllers.push_back (c.ToString());
    EXPECT_EQ (controllers, (std::vector<juce::String> { "0 3 0 B2 5B 28", "0 3 0 B2 5D 14", "0 3 0 B2 0B 64" }));
}
