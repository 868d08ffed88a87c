// MIDI input: the input queue, step-time chords, the controller keyboard, MMC and thru.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "app/TPreferences.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "playback/DispatchMidiInput.h"
#include "views/CTransport.h"

namespace
{
// Channels here are one-based, as JUCE takes them, so the default channel 1 gives a status byte
// whose low four bits are 0.
juce::MidiMessage On (int note, int velocity = 100, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (uint8_t) velocity); }
juce::MidiMessage Off (int note, int velocity = 64, int channel = 1) { return juce::MidiMessage::noteOff (channel, note, (uint8_t) velocity); }
} // namespace

TEST (CQueue, PutStoresKindAndData)
{
    CQueue q (16000);
    // A note-on with velocity 0 counts as a note-off: status 0x93 is stored as kind 0x80, with the
    // channel bits gone, and its velocity 0 becomes the release value 64.
    const uint8_t raw[3] = { 0x93, 0x3c, 0x00 };
    EXPECT_TRUE (q.Put (juce::MidiMessage (raw, 3, 0.0)));
    TMidiInEvent e {};
    ASSERT_TRUE (q.Get (e));
    EXPECT_EQ (e.kind, 0x80);
    EXPECT_EQ (e.data1, 60);
    EXPECT_EQ (e.data2, 64);
    // A clock message is accepted, so Put returns true, but it takes no place in the queue.
    EXPECT_TRUE (q.Put (juce::MidiMessage::midiClock()));
    EXPECT_EQ (q.GetQueuedEvents(), 0);
}

TEST (CQueue, ChordWaitsForEveryKeyAndKeepsArrivalOrder)
{
    CQueue q (16000);
    TChordNote notes[CQueue::kMaxChord] = {};
    q.Put (On (60, 90));
    q.Put (On (64, 70));
    q.Put (Off (60));
    // Key 64 is still down, so there is no chord yet, and the three events must stay queued for a
    // later call to complete it.
    EXPECT_EQ (q.GetChord (notes), 0);
    EXPECT_EQ (q.GetQueuedEvents(), 3);
    EXPECT_EQ (q.GetChord (notes), 0); // nothing new: answered at once
    q.Put (Off (64));
    ASSERT_EQ (q.GetChord (notes), 2);
    EXPECT_EQ (notes[0].note, 60);
    EXPECT_EQ (notes[0].velocity, 90);
    EXPECT_EQ (notes[0].release, 64);
    EXPECT_EQ (notes[1].note, 64);
    // Returning the finished chord consumes its events, so the next chord starts from an empty
    // queue.
    EXPECT_EQ (q.GetQueuedEvents(), 0);

    // One key more than a chord can hold: the result is capped at 16, which keeps the writes
    // inside the notes array.
    for (int i = 0; i < 17; ++i)
        q.Put (On (40 + i));
    for (int i = 0; i < 17; ++i)
        q.Put (Off (40 + i));
    EXPECT_EQ (q.GetChord (notes), 16);
}

TEST (CQueue, FullRingDropsTheNewestAndWrapsAfterARead)
{
    CQueue q (16000);
    // The time stamps number the events, so the reads below can prove that none was lost,
    // overwritten or reordered. Each event takes 12 bytes, so 1332 of them fill offsets 0 to 15983
    // of the 16000.
    for (int i = 0; i < 1332; ++i)
        ASSERT_TRUE (q.Put (juce::MidiMessage::controllerEvent (1, 1, i & 127).withTimeStamp (i))) << i;
    EXPECT_FALSE (q.Put (juce::MidiMessage::controllerEvent (1, 1, 5).withTimeStamp (9999)));
    EXPECT_EQ (q.GetDropped(), 1);
    TMidiInEvent e {};
    ASSERT_TRUE (q.Peek (e));
    EXPECT_EQ (e.time, 0); // nothing overwritten
    ASSERT_TRUE (q.Get (e));
    // Reading the oldest event frees room at the start. The new event goes to offset 0, leaving
    // the write offset at 12, and the value 255 at 15984 tells the reader to wrap there.
    EXPECT_TRUE (q.Put (juce::MidiMessage::controllerEvent (1, 1, 7).withTimeStamp (5000)));
    EXPECT_EQ (q.KindAt (15984), 255);
    EXPECT_EQ (q.GetWriteOffset(), 12);
    for (int i = 1; i < 1332; ++i)
    {
        ASSERT_TRUE (q.Get (e));
        ASSERT_EQ (e.time, i);
    }
    ASSERT_TRUE (q.Get (e)); // read past the wrap marker from offset 0
    EXPECT_EQ (e.time, 5000);
    EXPECT_FALSE (q.Get (e));
}

namespace
{
// A hub that records what it sends; input enabled, thru set up by each test.
class CSendLog : public CMidi
{
public:
    struct TSent
    {
        int device, port;
        std::vector<uint8_t> bytes;
    };
    // The message is only borrowed for the call, so its bytes are copied for the test to compare
    // later.
    bool SendMessage (int device, int port, const juce::MidiMessage& m) override
    {
        sent.push_back ({ device, port, std::vector<uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()) });
        return true;
    }
    std::vector<TSent> sent;
};

class MidiDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current hub is saved before the new one is built and put back after that one is
        // destroyed, so the globals outlive the fixture unchanged.
        m_savedHub = gCurMidi;
        m_savedThruOn = gPrefs.m_bThruOn;
        std::copy (std::begin (gPrefs.m_thruRouting), std::end (gPrefs.m_thruRouting), m_savedRouting);
        hub = std::make_unique<CSendLog>();
        gMidiQueue.Reset();
        PostTransportRequest (0);
        gPrefs.m_bThruOn = 1;
        // The tests bear out three entries: [0] is the output device, [1] the zero-based output
        // channel and [5] the transposition in semitones.
        const int32_t routing[6] = { 5, 0, 0, 0, -1, 0 };
        std::copy (std::begin (routing), std::end (routing), gPrefs.m_thruRouting);
    }
    void TearDown() override
    {
        hub.reset();
        gCurMidi = m_savedHub;
        gPrefs.m_bThruOn = m_savedThruOn;
        std::copy (std::begin (m_savedRouting), std::end (m_savedRouting), gPrefs.m_thruRouting);
        gMidiQueue.Reset();
        PostTransportRequest (0);
    }
    std::unique_ptr<CSendLog> hub;
    CMidi* m_savedHub = nullptr;
    uint8_t m_savedThruOn = 0;
    int32_t m_savedRouting[6] = {};
};
} // namespace

TEST_F (MidiDispatch, ControllerKeyboardTransportIsNeitherQueuedNorSent)
{
    const TMidiSource keyboard { "USB Impact LX61 MIDI 1" };
    // The press (value 127) is swallowed without effect; the release (value 0) posts the request.
    DispatchMidiInput (&keyboard, juce::MidiMessage::controllerEvent (1, 106, 127));
    EXPECT_EQ (PeekTransportRequest(), 0);
    DispatchMidiInput (&keyboard, juce::MidiMessage::controllerEvent (1, 106, 0));
    EXPECT_EQ (PeekTransportRequest(), 2);
    EXPECT_EQ (gMidiQueue.GetQueuedEvents(), 0);
    EXPECT_TRUE (hub->sent.empty());

    PostTransportRequest (0);
    // From a source with another name the same controller is ordinary input, so both messages are
    // queued and sent on.
    const TMidiSource other { "Other Keys" };
    DispatchMidiInput (&other, juce::MidiMessage::controllerEvent (1, 106, 127));
    DispatchMidiInput (&other, juce::MidiMessage::controllerEvent (1, 106, 0));
    EXPECT_EQ (PeekTransportRequest(), 0);
    EXPECT_EQ (gMidiQueue.GetQueuedEvents(), 2);
    EXPECT_EQ (hub->sent.size(), 2u);
}

TEST_F (MidiDispatch, MachineControlAndSystemMessages)
{
    const TMidiSource dev { "Keys" };
    const uint8_t play[6] = { 0xf0, 0x7f, 0x7f, 0x06, 0x02, 0xf7 };
    DispatchMidiInput (&dev, juce::MidiMessage (play, 6, 0.0));
    EXPECT_EQ (PeekTransportRequest(), 2);
    PostTransportRequest (0);
    // The end byte 0xf7 stands where the command would be, so no request may be read from it.
    const uint8_t shortMmc[5] = { 0xf0, 0x7f, 0x7f, 0x06, 0xf7 };
    DispatchMidiInput (&dev, juce::MidiMessage (shortMmc, 5, 0.0));
    DispatchMidiInput (&dev, juce::MidiMessage::midiClock());
    EXPECT_EQ (PeekTransportRequest(), 0);
    EXPECT_EQ (gMidiQueue.GetQueuedEvents(), 0);
    EXPECT_TRUE (hub->sent.empty());
}

TEST_F (MidiDispatch, ThruTransposesAndNoteOffFollowsItsNoteOn)
{
    gPrefs.m_thruRouting[1] = 3;
    gPrefs.m_thruRouting[5] = 12;
    const TMidiSource dev { "Keys" };
    DispatchMidiInput (&dev, On (60, 100, 1));
    // The routing changes while the key is down. The note-off must still use the channel and key
    // of its note-on, or the note would go on sounding on channel 4.
    gPrefs.m_thruRouting[1] = 5;
    DispatchMidiInput (&dev, Off (60, 0, 1));
    ASSERT_EQ (hub->sent.size(), 2u);
    EXPECT_EQ (hub->sent[0].device, 5);
    EXPECT_EQ (hub->sent[0].bytes, (std::vector<uint8_t> { 0x93, 72, 100 }));
    // Only the channel bits are compared, so the test does not fix which status the note-off is
    // sent with.
    EXPECT_EQ (hub->sent[1].bytes[0] & 0x0f, 3); // still channel 4
    EXPECT_EQ (hub->sent[1].bytes[1], 72);
    // Thru works beside the queue: both events are still there to be recorded or read.
    EXPECT_EQ (gMidiQueue.GetQueuedEvents(), 2);
}

