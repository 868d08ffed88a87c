// The mixer graph a score document carries: written with the score, read back into the score's
// graph with the same nodes, states, connections and buses; broken documents leave a working graph.
#include <gtest/gtest.h>
#include <set>
#include "TestPaths.h"
#include "app/SafeXml.h"
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CEQProcessor.h"
#include "audio/CGMProcessor.h"
#include "audio/CPluginInstance.h"
#include "audio/CReverbProcessor.h"
#include "audio/TBus.h"
#include "../playback/SeqFixture.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

namespace
{
using NodeID = juce::AudioProcessorGraph::NodeID;

// The helpers work on whichever graph gAudioEngine has current at the moment of the call, so a
// test must have created or selected its graph first.
class GraphStateTest : public ::testing::Test, public SeqFixture
{
protected:
    static CAudioProcessorGraph& Graph() { return *gAudioEngine->GetCurrentGraph(); }
    // True only when a feeds b directly on both channels, 0 to 0 and 1 to 1; a path through a node
    // in between does not count.
    static bool Linked (int a, int b)
    {
        for (int c = 0; c < 2; ++c)
            if (! Graph().isConnected ({ { NodeID { (juce::uint32) a }, c }, { NodeID { (juce::uint32) b }, c } }))
                return false;
        return true;
    }
    // Every connection joins two nodes of the graph on channels they have.
    static void ExpectSound()
    {
        auto& g = Graph();
        for (const auto& c : g.getConnections())
            EXPECT_TRUE (g.isConnectionLegal (c));
        EXPECT_NE (g.getNodeForId (NodeID { (juce::uint32) gAudioEngine->GetAudioOutputNode() }), nullptr);
        // ASSERT_NE returns from this helper only, which keeps the null master from being used
        // below; the calling test goes on after the failure.
        TBus* master = gAudioEngine->GetMasterBus();
        ASSERT_NE (master, nullptr);
        EXPECT_NE (master->GetOutputProcessor(), nullptr);
        for (int i = 0; i < 2; ++i)
            EXPECT_NE (gAudioEngine->GetNodeProcessor (gAudioEngine->GetGMPlayerNode (i)), nullptr);
    }
};
} // namespace

// A round trip: the mixer is given values that can be told apart, written to text, the score
// destroyed, and the text read into a new score that must show the same node ids, parameters and
// buses.
TEST_F (GraphStateTest, AScoresMixerComesBackWithItsNodesStatesAndBuses)
{
    auto s = MakePlayScore (2, 1);
    s->InitAudioEngine (true);
    TBus* first = s->Tracks()[0].GetEngineInstrument();
    ASSERT_NE (first, nullptr);
    // a plug-in of its own (a GM Player node), so that its audio runs through the bus's inserts
    const int own = gAudioEngine->AddNode (CreateGMPlayer (1), 0);
    // A node is chosen as 3000 plus its id, and the call gives back the bare id: with own at 12,
    // 3012 goes in and 12 comes out.
    ASSERT_EQ (gDevices.SetTrackOutput (&s->Tracks()[0], 3000 + own), own);
    first->SetInsertEffect (1, 2000);
    // Insert slots hold node ids, which is why the value can be passed to GetNodeProcessor. Slot 1
    // is filled rather than slot 0, so the load must also keep the position in the chain.
    const int reverb = first->m_inserts[1];
    ASSERT_GT (reverb, 0);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    gAudioEngine->GetNodeProcessor (reverb)->setParameter (0, 0.9f);
    gAudioEngine->GetMasterBus()->SetInsertEffect (0, 2001);
    const int eq = gAudioEngine->GetMasterBus()->m_inserts[0];
    gAudioEngine->GetNodeProcessor (eq)->setParameter (3, 0.25f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    first->SetVolume (0.4f);
    // The second track keeps its own output; only its pan changes, so a mix-up between the two
    // tracks' buses would show.
    s->Tracks()[1].GetEngineInstrument()->SetPan (0.2f);
    gAudioEngine->AddGroupBus();
    gAudioEngine->AddGroupBus();
    // Noted before the score is written, because the ids themselves must survive the load.
    const int gm1 = gAudioEngine->GetGMPlayerNode (0), gm2 = gAudioEngine->GetGMPlayerNode (1);

    juce::XmlElement root ("Score");
    s->WriteXml (root);
    const auto* engine = root.getChildByName ("AudioEngine");
    ASSERT_NE (engine, nullptr);
    ASSERT_NE (engine->getChildByName ("NODES"), nullptr);
    // One stored bus for each of the two tracks.
    EXPECT_EQ (engine->getChildByName ("TRACK_INSERTS")->getIntAttribute ("numInserts"), 2);
    // the text a file would carry, parsed as the reader parses it
    const auto text = root.toString();
    // The first score is gone before the text is read, so the new one can be filled only from the
    // text.
    s.reset();
    const auto parsed = ParseXmlSafely (text);
    ASSERT_NE (parsed, nullptr);

    auto back = std::make_unique<CScore>();
    ASSERT_EQ (back->ReadXml (*parsed, gArtist, {}), 0);
    ASSERT_NE (back->m_audioGraphSlot, -1);
    EXPECT_EQ (gAudioEngine->GetCurrentSlot(), back->m_audioGraphSlot);
    ExpectSound();
    EXPECT_EQ (gAudioEngine->GetGMPlayerNode (0), gm1) << "the stored players come back, not new ones";
    EXPECT_EQ (gAudioEngine->GetGMPlayerNode (1), gm2);
    // each comes back on program 0 on every channel
    for (int player : { gm1, gm2 })
    {
        auto* p = dynamic_cast<CPluginInstance*> (gAudioEngine->GetNodeProcessor (player));
        ASSERT_NE (p, nullptr);
        juce::MidiBuffer pending;
        p->GetPendingMidi().DrainInto (pending, 512);
        // A set, so a program change sent twice on one channel counts once; JUCE numbers MIDI
        // channels 1 to 16, hence 16 entries when none is left out.
        std::set<int> channels;
        for (const auto meta : pending)
            if (meta.getMessage().isProgramChange() && meta.getMessage().getProgramChangeNumber() == 0)
                channels.insert (meta.getMessage().getChannel());
        EXPECT_EQ (channels.size(), 16u) << player;
    }
    EXPECT_EQ (gAudioEngine->CountGroupBuses(), 2);

    TBus* bus = back->Tracks()[0].GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->GetSourceNode(), own);
    // This track was never moved to the added plug-in, so its source is still the first GM player.
    EXPECT_EQ (back->Tracks()[1].GetEngineInstrument()->GetSourceNode(), gm1);
    EXPECT_EQ (bus->m_inserts[1], reverb);
    // The cast checks that the id leads to a reverb again, not merely to some node; a wrong kind
    // gives null.
    auto* r = dynamic_cast<CReverbProcessor*> (gAudioEngine->GetNodeProcessor (reverb));
    ASSERT_NE (r, nullptr);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_FLOAT_EQ (r->getParameter (0), 0.9f);
    auto* e = dynamic_cast<CEQProcessor*> (gAudioEngine->GetNodeProcessor (gAudioEngine->GetMasterBus()->m_inserts[0]));
    ASSERT_NE (e, nullptr);
    EXPECT_FLOAT_EQ (e->getParameter (3), 0.25f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_NEAR (bus->GetVolume(), 0.4f, 1e-6);
    EXPECT_NEAR (back->Tracks()[1].GetEngineInstrument()->GetPan(), 0.2f, 1e-6);
    // the chain is wired again: the plug-in into the reverb, the reverb into the bus output
    EXPECT_TRUE (Linked (own, reverb));
    EXPECT_TRUE (Linked (reverb, bus->outputNode));
}

TEST_F (GraphStateTest, ABrokenGraphDocumentLeavesAWorkingGraph)
{
    // This description and the next are complete ones, so in the cases that use them the fault
    // lies in what surrounds them: the node id, a repeated id or the state text.
    const juce::String gm = "<PLUGIN name=\"GM Player\" format=\"Internal\" category=\"Synth\" manufacturer=\"x\" "
                            "version=\"1\" file=\"\" uid=\"1\" isInstrument=\"1\" numInputs=\"2\" numOutputs=\"2\"/>";
    const juce::String reverb = "<PLUGIN name=\"Reverb\" format=\"Internal\" category=\"\" manufacturer=\"\" version=\"\" "
                                "file=\"\" uid=\"0\" isInstrument=\"0\" numInputs=\"2\" numOutputs=\"2\"/>";
    struct Case
    {
        const char* name;
        juce::String body;
        // Cases that leave this out store no effect bus list and keep the four. The huge counts
        // case does store one: it claims 100000 entries but holds a single INSERT, and 1 bus is
        // expected, so the elements present decide and not the number claimed.
        int effectBuses = 4; // a fresh graph's
    };
    // Each body is well-formed XML, so it gets past the parser and it is the graph loader that has
    // to cope with it.
    const Case cases[] = {
        { "empty", "" },
        { "nodes without plug-ins", "<NODES numNodes=\"3\"><FILTER nodeId=\"5\"/><FILTER nodeId=\"6\"><PLUGIN/></FILTER><OTHER/></NODES>" },
        { "ids out of range", "<NODES><FILTER nodeId=\"0\">" + reverb + "</FILTER><FILTER nodeId=\"-4\">" + reverb
                                  + "</FILTER><FILTER nodeId=\"4294967295\">" + reverb + "</FILTER><FILTER nodeId=\"99999\">" + reverb
                                  + "</FILTER></NODES>" },
        { "one id twice", "<NODES><FILTER nodeId=\"7\">" + reverb + "</FILTER><FILTER nodeId=\"7\">" + gm + "</FILTER></NODES>" },
        { "an unknown internal plug-in", "<NODES><FILTER nodeId=\"9\"><PLUGIN name=\"Flanger\" format=\"Internal\"/></FILTER></NODES>" },
        { "state that is no state", "<NODES><FILTER nodeId=\"9\">" + reverb + "<STATE>%%%not base 64</STATE></FILTER>"
                                    "<FILTER nodeId=\"10\">" + gm + "<STATE>VkMyIf////8AAAAA</STATE></FILTER></NODES>" },
        { "connections to nothing", "<NODES/><CONNECTIONS numConnections=\"9\"><CONNECTION srcFilter=\"77\" srcChannel=\"0\" dstFilter=\"1\" dstChannel=\"0\"/>"
                                    "<CONNECTION srcFilter=\"1\" srcChannel=\"-3\" dstFilter=\"1\" dstChannel=\"99999\"/><CONNECTION/></CONNECTIONS>" },
        { "huge bus counts", "<NODES/><TRACK_INSERTS numInserts=\"2000000000\"/><GROUP_INSERTS numInserts=\"-5\"/>"
                             "<EFFECT_INSERTS numInserts=\"100000\"><INSERT type=\"2\" numSrcNodes=\"100000\" srcNode-0=\"3\" outputNode=\"4000000\"/></EFFECT_INSERTS>", 1 },
        { "a master of another kind", "<NODES/><MASTER_INSERT><NOTINSERT/></MASTER_INSERT>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Slot 0 is expected on every pass because the end of the loop deletes the graph in it;
        // each document thus meets a fresh graph.
        ASSERT_EQ (gAudioEngine->CreateScoreGraph(), 0);
        const auto doc = ParseXmlSafely ("<AudioEngine>" + c.body + "</AudioEngine>");
        ASSERT_NE (doc, nullptr);
        gAudioEngine->LoadGraphState (*doc);
        ExpectSound();
        EXPECT_EQ (gAudioEngine->CountEffectBuses(), c.effectBuses);
        EXPECT_EQ (Graph().CountTrackBuses(), 0);
        EXPECT_EQ (gAudioEngine->CountGroupBuses(), 0);
        // It still renders.
        Graph().setPlayConfigDetails (0, 2, 44100.0, 256);
        // Prepared for 256 samples, the length of the buffer below; a graph has to be prepared
        // before it processes. No sample is compared: the check is that the block runs through.
        Graph().prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        Graph().processBlock (buffer, midi);
        gAudioEngine->DeleteScoreGraph (0);
    }
}

// One group bus is saved, two more are added to make three, and the load must end at 1: not 3,
// with the stored list ignored, and not 4, with it added on.
TEST_F (GraphStateTest, AStoredBusListReplacesTheGraphsOwn)
{
    ASSERT_EQ (gAudioEngine->CreateScoreGraph(), 0);
    gAudioEngine->AddGroupBus();
    juce::XmlElement saved ("AudioEngine");
    gAudioEngine->SaveGraphState (&saved, nullptr);
    EXPECT_EQ (saved.getChildByName ("GROUP_INSERTS")->getIntAttribute ("numInserts"), 1);
    gAudioEngine->AddGroupBus();
    gAudioEngine->AddGroupBus();
    ASSERT_EQ (gAudioEngine->CountGroupBuses(), 3);
    gAudioEngine->LoadGraphState (saved);
    EXPECT_EQ (gAudioEngine->CountGroupBuses(), 1);
    ExpectSound();
}

// A track's sound kept in a "Patches" file: each save adds a "Patch" with the device's name,
// the caller's element and the plug-in's state; an unreadable file is not written over.
TEST_F (GraphStateTest, SavePatchAddsAPatchEachTime)
{
    auto s = MakePlayScore (1, 1);
    s->InitAudioEngine (true);
    const int gm = gAudioEngine->GetGMPlayerNode (0);
    const auto file = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("save-patch.xml");
    // SavePatch adds to a file that is there, so one left by an earlier run would bring the count
    // of 2 below to 4.
    file.deleteFile();
    juce::XmlElement track ("Track");
    track.setAttribute ("name", "Flute");
    ASSERT_TRUE (gAudioEngine->SavePatch (file, 0, gm, "GM", &track));
    ASSERT_TRUE (gAudioEngine->SavePatch (file, 0, gm, "GM", nullptr));
    const auto xml = ParseXmlFileSafely (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* first = xml->getChildElement (0);
    // The patch takes its name from the file, without the extension; the library is the device
    // name passed in.
    EXPECT_EQ (first->getChildByName ("Info")->getStringAttribute ("name"), "save-patch");
    EXPECT_EQ (first->getChildByName ("Info")->getStringAttribute ("library"), "GM");
    EXPECT_NE (first->getChildByName ("Track"), nullptr);
    EXPECT_NE (first->getChildByName ("State"), nullptr);
    // The second save was given no element of the caller's, so its patch has no Track.
    EXPECT_EQ (xml->getChildElement (1)->getChildByName ("Track"), nullptr);

    // the stored state goes back to the node; nothing without an element or a node
    EXPECT_TRUE (gAudioEngine->ApplyNodeState (first->getChildByName ("State"), gm));
    EXPECT_FALSE (gAudioEngine->ApplyNodeState (nullptr, gm));
    EXPECT_FALSE (gAudioEngine->ApplyNodeState (first->getChildByName ("State"), -1));

    ASSERT_TRUE (file.replaceWithText ("not xml <"));
    EXPECT_FALSE (gAudioEngine->SavePatch (file, 0, gm, "GM", nullptr));
    // The whole text is compared, so a file emptied or cut short by the refused save would fail
    // here.
    EXPECT_EQ (file.loadFileAsString(), "not xml <");
}
