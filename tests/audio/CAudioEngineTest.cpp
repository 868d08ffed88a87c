/*
 * Builds a score graph in an engine and checks its wiring, its MIDI routing, its clock and its
 * sound, without an audio device. The tests change buses through TBus and the engine, then ask the
 * graph which nodes are connected. MIDI is checked by taking events from a node's pending queue,
 * or by a sink that notes the device ids it is sent. The last test renders the graph block by
 * block and measures level and pitch, so it covers the path from a note message to the master
 * output.
 */
#include <gtest/gtest.h>
#include "AudioTestSupport.h"
#include "app/Flags.h"
#include "audio/CAudioEngine.h"
#include "audio/CGMProcessor.h"
#include "audio/COutputProcessor.h"
#include "playback/CMidi.h"

using namespace audiotest;

namespace
{
using NodeID = juce::AudioProcessorGraph::NodeID;

// Gives each test its own engine with one graph in slot 0. The global engine pointer is saved
// before the engine is made and put back after it is destroyed, so no test leaves it pointing at a
// dead engine.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = gAudioEngine;
        engine = std::make_unique<CAudioEngine>();
        ASSERT_EQ (engine->CreateScoreGraph(), 0);
    }
    void TearDown() override
    {
        engine.reset();
        gAudioEngine = m_saved;
    }

    // Asks for one exact link, from channel ac of node a to channel bc of node b.
    bool Linked (int a, int ac, int b, int bc) const
    {
        return engine->GetCurrentGraph()->isConnected ({ { NodeID { (juce::uint32) a }, ac }, { NodeID { (juce::uint32) b }, bc } });
    }
    // Stereo form: true when left goes to left and right to right. A link on one channel alone
    // does not count.
    bool Linked (int a, int b) const { return Linked (a, 0, b, 0) && Linked (a, 1, b, 1); }
    // Looks at both ends of each connection, so a node that is merely fed, or merely feeds
    // another, is found too.
    bool AnyLink (int node) const
    {
        for (const auto& c : engine->GetCurrentGraph()->getConnections())
            if ((int) c.source.nodeID.uid == node || (int) c.destination.nodeID.uid == node)
                return true;
        return false;
    }
    // Passing 0 leaves the choice of id to the engine, while a nonzero id such as 55 further down
    // is used as given.
    int NewNode() { return engine->AddNode (new COutputProcessor(), 0); }

    std::unique_ptr<CAudioEngine> engine;
    CAudioEngine* m_saved = nullptr;
};

// Counts the hub's ticks instead of playing.
class CountingHub : public CMidi
{
public:
    void Tick (int) override { ++ticks; }
    int ticks = 0;
};

// Keeps the device id of each message and drops the message itself, which is enough to tell where
// a message was routed.
class Capture : public CMidiOutputSink
{
public:
    void Send (int deviceId, int, const juce::MidiMessage&) override { ids.push_back (deviceId); }
    std::vector<int> ids;
};
} // namespace

// A new graph has no track or group buses, four effect buses and a master, and its two GM players
// feed the master directly.
TEST_F (EngineTest, ANewGraphHasItsBusesAndTwoGMPlayersOnProgramZero)
{
    CAudioProcessorGraph* g = engine->GetCurrentGraph();
    ASSERT_NE (g, nullptr);
    EXPECT_EQ (g->CountTrackBuses(), 0);
    EXPECT_EQ (g->CountGroupBuses(), 0);
    EXPECT_EQ (g->CountEffectBuses(), 4);
    TBus* master = engine->GetMasterBus();
    ASSERT_NE (master, nullptr);
    EXPECT_EQ (master->type, TBus::kMaster);
    EXPECT_TRUE (Linked (master->outputNode, engine->GetAudioOutputNode()));
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        TBus* fx = engine->GetEffectBus (i);
        ASSERT_NE (fx, nullptr);
        EXPECT_TRUE (Linked (fx->outputNode, master->outputNode)); // effect returns feed the master
    }
    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE (p);
        const int node = engine->GetGMPlayerNode (p);
        // Zero and -1 both mean no player: -1 is returned for an index that does not exist, and 0
        // when there is no current graph.
        ASSERT_GT (node, 0);
        auto* gm = dynamic_cast<CGMProcessor*> (engine->GetNodeProcessor (node));
        ASSERT_NE (gm, nullptr);
        EXPECT_TRUE (Linked (node, master->GetInputNode (false)));
        TPendingMidi::TEvent e;
        // Nothing has been rendered yet, so the start-up messages are still queued: one program
        // change for each of the 16 channels, in channel order, and then nothing.
        for (int ch = 1; ch <= 16; ++ch)
        {
            ASSERT_TRUE (gm->GetPendingMidi().Take (e));
            const auto m = juce::MidiMessage (e.bytes, e.size);
            EXPECT_TRUE (m.isProgramChange());
            EXPECT_EQ (m.getChannel(), ch);
            EXPECT_EQ (m.getProgramChangeNumber(), 0);
        }
        EXPECT_FALSE (gm->GetPendingMidi().Take (e));
    }
    EXPECT_EQ (engine->GetGMPlayerNode (2), -1);
    EXPECT_EQ (engine->GetPluginName (engine->GetGMPlayerNode (0), false), "GM Player");
    EXPECT_EQ (engine->GetNodeOutputCount (engine->GetGMPlayerNode (0)), 2);
}

TEST_F (EngineTest, BusLookupsAndGraphSlots)
{
    // Kinds 3 and 9 give the master whatever the index, even 57. Kinds 0 and 2 do check it, and an
    // index out of range gives null.
    EXPECT_EQ (engine->GetBus (3, 57), engine->GetMasterBus());
    EXPECT_EQ (engine->GetBus (9, 0), engine->GetMasterBus());
    EXPECT_EQ (engine->GetBus (0, -1), nullptr);
    EXPECT_EQ (engine->GetBus (2, 4), nullptr);
    // SetUp took slot 0, so these four fill slots 1 to 4. The next request finds no free slot,
    // returns -1 and leaves slot 4 selected.
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ (engine->CreateScoreGraph(), slot);
    EXPECT_EQ (engine->CreateScoreGraph(), -1);
    EXPECT_EQ (engine->GetCurrentSlot(), 4);
    engine->SelectScoreGraph (2);
    EXPECT_EQ (engine->GetCurrentGraph(), engine->GetGraph (2));
    // Deleting the selected graph does not select another one. Until a graph is chosen or created,
    // lookups have to cope with having none.
    engine->DeleteScoreGraph (2);
    EXPECT_EQ (engine->GetCurrentGraph(), nullptr);
    EXPECT_EQ (engine->GetMasterBus(), nullptr);
    EXPECT_EQ (engine->GetGMPlayerNode (0), 0);
    EXPECT_EQ (engine->CreateScoreGraph(), 2); // the freed slot is taken again
}

TEST_F (EngineTest, TrackAndGroupBusesGetAnOutputAndFourSends)
{
    const int t = engine->AddTrackBus();
    ASSERT_EQ (t, 0);
    TBus* bus = engine->GetTrackBus (0);
    ASSERT_NE (bus, nullptr);
    // The defaults of a new bus, with pan in the middle of its 0 to 1 range.
    EXPECT_NEAR (bus->GetVolume(), 0.81f, 1e-6);
    EXPECT_NEAR (bus->GetPan(), 0.5f, 1e-6);
    EXPECT_TRUE (Linked (bus->outputNode, engine->GetMasterBus()->outputNode));
    // Each send is a node of its own between the bus output and an effect bus. The links exist
    // from the start, with the level at 0.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE (bus->m_sends[i], -1);
        EXPECT_TRUE (Linked (bus->outputNode, bus->m_sends[i]));
        EXPECT_TRUE (Linked (bus->m_sends[i], engine->GetEffectBus (i)->outputNode));
        EXPECT_EQ (bus->GetSendLevel (i), 0.0f);
    }
    bus->SetVolume (0.3f);
    EXPECT_NEAR (bus->GetVolume(), 0.3f, 1e-6);
    EXPECT_EQ (engine->AddGroupBus(), 0);
    EXPECT_EQ (engine->CountGroupBuses(), 1);
    engine->RemoveGroupBus (5); // beyond the count: nothing
    EXPECT_EQ (engine->CountGroupBuses(), 1);
    engine->RemoveGroupBus (0);
    EXPECT_EQ (engine->CountGroupBuses(), 0);
}

// The chain runs from the source through the inserts in use to the bus output. A bypassed or empty
// slot is stepped over by linking its neighbours, so the signal is never cut.
TEST_F (EngineTest, InsertChainSkipsBypassedAndEmptySlots)
{
    engine->AddTrackBus();
    TBus* bus = engine->GetTrackBus (0);
    const int src = NewNode();
    bus->AddSource (src, 0, 1);
    EXPECT_TRUE (Linked (src, bus->outputNode));
    const int ins0 = NewNode(), ins1 = NewNode(), ins2 = NewNode();
    // The slots are written directly, so the old links must be taken down first and rebuilt
    // afterwards. Otherwise the direct link from source to output would stay beside the new chain.
    bus->Disconnect();
    bus->m_inserts[0] = ins0;
    bus->m_inserts[1] = ins1;
    bus->m_inserts[2] = ins2;
    bus->Connect();
    bus->SetInsertBypass (1, true);
    EXPECT_TRUE (Linked (src, ins0));
    EXPECT_TRUE (Linked (ins0, ins2));
    EXPECT_TRUE (Linked (ins2, bus->outputNode));
    EXPECT_FALSE (AnyLink (ins1));
    EXPECT_FALSE (Linked (src, bus->outputNode));

    // Removing an insert also deletes its node from the graph. Slot 0 is now empty and slot 1
    // still bypassed, so the source goes straight to slot 2.
    bus->RemoveInsert (0);
    EXPECT_EQ (engine->GetNodeProcessor (ins0), nullptr);
    EXPECT_TRUE (Linked (src, ins2));

    // Pair 1 starts at source channel 2 (1 * 2), which a source with two outputs does not have.
    // The earlier link from channel 0 must be gone as well.
    bus->SetChannelPair (1);
    EXPECT_TRUE (Linked (src, 2, ins2, 0) || ! Linked (src, 0, ins2, 0)); // the source has 2 outputs: refused, not half-made
    EXPECT_FALSE (Linked (src, 0, ins2, 0));
}

TEST_F (EngineTest, InsertElementWritesDefaultsAndReadsSourcesWithoutGaps)
{
    engine->AddTrackBus();
    TBus* bus = engine->GetTrackBus (0);
    auto fresh = bus->WriteInsert();
    // Controllers 7 and 10 are volume and pan in MIDI.
    EXPECT_EQ (fresh->getStringAttribute ("midiCtrl-7"), "90");
    EXPECT_EQ (fresh->getStringAttribute ("midiCtrl-10"), "64");
    EXPECT_EQ (fresh->getStringAttribute ("numSrcNodes"), "0");
    EXPECT_FALSE (fresh->hasAttribute ("name"));

    const int a = NewNode(), b = NewNode();
    // A copy, so that the engine's own bus keeps its sources. Slots 3 and 7 are written as
    // srcNode-0 and srcNode-1, and come back in slots 0 and 1.
    TBus gappy = *bus;
    gappy.m_sources[3] = a;
    gappy.m_sources[7] = b;
    gappy.name = "Strings";
    auto xml = gappy.WriteInsert();
    EXPECT_EQ (xml->getIntAttribute ("numSrcNodes"), 2);
    EXPECT_EQ (xml->getIntAttribute ("srcNode-0"), a);
    EXPECT_EQ (xml->getIntAttribute ("srcNode-1"), b);

    // Node ids in the element are looked up in the remap table when read. Mapping each id to
    // itself makes them come back unchanged.
    for (int id : { a, b, bus->outputNode })
        engine->SetNodeRemap (id, id);
    for (int id : bus->m_sends)
        engine->SetNodeRemap (id, id);
    TBus read;
    read.ReadInsert (*xml);
    EXPECT_EQ (read.m_sources[0], a);
    EXPECT_EQ (read.m_sources[1], b);
    EXPECT_EQ (read.m_sources[3], -1);
    EXPECT_EQ (read.name, "Strings");
    EXPECT_EQ (read.outputNode, bus->outputNode);
    EXPECT_EQ (read.m_sends[2], bus->m_sends[2]);
    // The copy was never connected, so this link was made by ReadInsert itself.
    EXPECT_TRUE (Linked (a, bus->outputNode));
    engine->ClearNodeRemap();
}

TEST_F (EngineTest, AnInsertElementCannotOverrunTheSourceTable)
{
    juce::XmlElement xml ("INSERT");
    xml.setAttribute ("type", 1);
    // The count claims 100000 sources and the element holds 300, but the table has room for 128.
    // Reading must stop at the size of the table, whatever the count says.
    xml.setAttribute ("numSrcNodes", 100000);
    const int node = NewNode();
    engine->SetNodeRemap (node, node);
    for (int i = 0; i < 300; ++i)
        xml.setAttribute ("srcNode-" + juce::String (i), node);
    TBus bus;
    bus.ResetAs (TBus::kGroup);
    bus.ReadInsert (xml);
    int set = 0;
    for (int s : bus.m_sources)
        set += s != -1 ? 1 : 0;
    EXPECT_EQ (set, 128);

    juce::XmlElement other ("BUS");
    bus.ReadInsert (other); // another tag: nothing
    EXPECT_EQ (bus.type, TBus::kGroup);
    juce::XmlElement outOfRange ("INSERT");
    // An output id with no mapping becomes -1, and a negative count is read as no sources. The 128
    // sources from the first read must be cleared too, so nothing is left over from an earlier
    // element.
    outOfRange.setAttribute ("outputNode", 99999);
    outOfRange.setAttribute ("numSrcNodes", -5);
    bus.ReadInsert (outOfRange);
    EXPECT_EQ (bus.outputNode, -1);
    EXPECT_EQ (bus.m_sources[0], -1);
    engine->ClearNodeRemap();
}

TEST_F (EngineTest, MessagesReachOutputsAndNodesByDeviceId)
{
    // The engine owns the sink. The raw pointer is kept to look inside and is valid only while the
    // engine holds on to it.
    auto* capture = new Capture();
    engine->SetMidiOutput (255, std::unique_ptr<CMidiOutputSink> (capture));
    const auto m = juce::MidiMessage::noteOn (1, 60, (uint8_t) 90);
    engine->SendMidiMessage (254, 0, m);
    EXPECT_TRUE (capture->ids.empty());
    engine->SendMidiMessage (253, 0, m);
    EXPECT_EQ (capture->ids, std::vector<int> { 253 });

    ASSERT_EQ (engine->AddNode (new COutputProcessor(), 55), 55);
    auto* node = dynamic_cast<CPluginInstance*> (engine->GetNodeProcessor (55));
    // Both 2055 and 3055 lead to node 55, being 2000 + 55 and 3000 + 55. Adding 65536 changes
    // nothing in the low 16 bits, so 68591 is again 3055.
    engine->SendMidiMessage (2055, 3, m);
    engine->SendMidiMessage (3055, 7, m);
    engine->SendMidiMessage (3055 + 65536, 9, m); // taken as a 16-bit value
    engine->SendMidiMessage (3999, 0, m);         // no such node: dropped
    engine->SendMidiMessage (-1, 0, m);
    TPendingMidi::TEvent e;
    // The parts must come out in the order sent. The empty queue afterwards shows that the ids
    // 3999 and -1 added nothing to this node.
    for (int part : { 3, 7, 9 })
    {
        ASSERT_TRUE (node->GetPendingMidi().Take (e));
        EXPECT_EQ (e.part, part);
        EXPECT_EQ (e.bytes[1], 60);
    }
    EXPECT_FALSE (node->GetPendingMidi().Take (e));

    auto* gm = dynamic_cast<CGMProcessor*> (engine->GetNodeProcessor (engine->GetGMPlayerNode (1)));
    // The program changes from the creation of the graph are still waiting here and would be taken
    // before the note.
    gm->GetPendingMidi().Clear();
    engine->SendMidiMessage (1, 2, m);
    ASSERT_TRUE (gm->GetPendingMidi().Take (e));
    EXPECT_EQ (e.part, 2);
}

// At 48 kHz a millisecond is 48 samples, so a block of 480 must give exactly 10 ticks, with no
// drift over 50 blocks.
TEST (AudioClock, TicksOncePerMillisecondOfSamples)
{
    CountingHub hub;
    CMidi* savedHub = gCurMidi;
    gCurMidi = &hub;
    const uint8_t savedFlag = gFlags[kFlagSeqRunning];
    gFlags[kFlagSeqRunning] = 1;
    CAudioProcessorPlayer player;
    for (int block = 0; block < 50; ++block)
    {
        const int before = hub.ticks;
        player.AdvanceClock (480, 48000.0f);
        ASSERT_EQ (hub.ticks - before, 10) << block;
    }
    const float kept = player.m_sampleAccumulator;
    // A rate of zero, as with no sound card, gives no ticks and leaves the accumulator as it was.
    // The total stays at 50 * 10 = 500.
    player.AdvanceClock (480, 0.0f);
    EXPECT_EQ (hub.ticks, 500);
    EXPECT_EQ (player.m_sampleAccumulator, kept);

    // Stopped: whole milliseconds still leave the accumulator.
    gFlags[kFlagSeqRunning] = 0;
    // 100 samples hold two whole milliseconds (96 samples) with about 4 left over. Removing them
    // while stopped avoids a burst of late ticks on restart.
    player.AdvanceClock (100, 48000.0f);
    EXPECT_EQ (hub.ticks, 500);
    EXPECT_LT (player.m_sampleAccumulator, 48.0f);
    // 44.1 kHz in 512-sample blocks: 11 or 12 a block, one a millisecond on average.
    gFlags[kFlagSeqRunning] = 1;
    hub.ticks = 0;
    for (int block = 0; block < 100; ++block)
        player.AdvanceClock (512, 44100.0f);
    // 100 blocks of 512 are 51200 samples, or about 1161 ms. The tolerance of one tick covers the
    // remainder carried in and the part of a millisecond left at the end.
    EXPECT_NEAR (hub.ticks, 51200 / 44.1, 1.0);
    // The hub lives on this function's stack, so the global must not point to it after the return.
    gFlags[kFlagSeqRunning] = savedFlag;
    gCurMidi = savedHub;
}

TEST_F (EngineTest, PlayHeadReportsTempoAndMeter)
{
    // The tempo is given in hundredths of a beat per minute: 12000 is read back as 120.0.
    engine->SetPlayHeadTempo (12000, 3, 4);
    const auto pos = engine->GetPlayHead().getPosition();
    ASSERT_TRUE (pos.hasValue());
    EXPECT_EQ (*pos->getBpm(), 120.0);
    EXPECT_EQ (pos->getTimeSignature()->numerator, 3);
    EXPECT_EQ (pos->getTimeSignature()->denominator, 4);
    EXPECT_FALSE (pos->getIsLooping());
    engine->CreateScoreGraph(); // resets tempo and meter
    const auto reset = engine->GetPlayHead().getPosition();
    EXPECT_EQ (*reset->getBpm(), 120.0);
    EXPECT_EQ (reset->getTimeSignature()->numerator, 4);
}

TEST_F (EngineTest, AGMPlayerInTheGraphSoundsThroughTheMaster)
{
    CAudioProcessorGraph* g = engine->GetCurrentGraph();
    // No device drives the graph here, so the test sets the channels, rate and block size and
    // prepares it before the first block is rendered.
    g->setPlayConfigDetails (0, 2, kRate, kBlock);
    g->prepareToPlay (kRate, kBlock);
    engine->SendMidiMessage (0, 0, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    const auto out = Render (*g, 40);
    // Measures blocks 10 to 29 of the 40, leaving out the start of the note.
    EXPECT_GT (Rms (out, 0, 10 * kBlock, 20 * kBlock), 1e-3);
    // Note 60 is middle C, about 261.6 Hz, and the tolerance is about 1 %. Its period is near
    // 168.6 samples at 44.1 kHz, within the range of lags that Pitch searches.
    EXPECT_NEAR (Pitch (out, 4 * kBlock, 30 * kBlock, kRate), 261.6, 2.6);
    g->releaseResources();
}
