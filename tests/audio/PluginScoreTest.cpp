// A track playing a hosted VST3 instrument through a hosted effect and the program's reverb:
// the score keeps the plug-ins, their states and the wiring, and exports what they play.
// A score names plug-ins, but only the program's own and known ones are made from it.
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include "AudioTestSupport.h"
#include "../../bench/ExportTool.h"
#include "app/SafeXml.h"
#include "audio/CDevices.h"
#include "audio/CHostedPlugin.h"
#include "audio/CReverbProcessor.h"
#include "audio/TBus.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "support/TestPlugins.h"
#include "../playback/SeqFixture.h"

using namespace audiotest;

namespace
{
using NodeID = juce::AudioProcessorGraph::NodeID;
using TLink = std::tuple<juce::uint32, int, juce::uint32, int>;

class PluginScoreTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        m_saved = gAudioEngine;
        engine = std::make_unique<CAudioEngine>();
        ASSERT_TRUE (testplugins::AddToKnownList (*engine));
        m_dir = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("audio");
        m_dir.createDirectory();
    }
    void TearDown() override
    {
        engine.reset();
        gAudioEngine = m_saved;
    }

    static std::set<TLink> Links()
    {
        std::set<TLink> links;
        for (const auto& c : gAudioEngine->GetCurrentGraph()->getConnections())
            links.insert ({ c.source.nodeID.uid, c.source.channelIndex, c.destination.nodeID.uid, c.destination.channelIndex });
        return links;
    }
    static juce::String StateOf (int node)
    {
        juce::MemoryBlock state;
        gAudioEngine->GetNodeProcessor (node)->getStateInformation (state);
        return state.toBase64Encoding();
    }
    static juce::AudioProcessorParameter* GainOf (int node)
    {
        auto* hosted = dynamic_cast<CHostedPlugin*> (gAudioEngine->GetNodeProcessor (node));
        if (hosted == nullptr)
            return nullptr;
        for (auto* p : hosted->GetInner().getParameters())
            if (p->getName (32) == "Gain")
                return p;
        return nullptr;
    }

    // The samples of a WAV file, channel 0.
    static std::vector<float> ReadWav (const juce::File& f, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
        if (reader == nullptr)
            return {};
        rate = reader->sampleRate;
        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, (int) reader->lengthInSamples, 0, true, true);
        return { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() };
    }

    std::unique_ptr<CAudioEngine> engine;
    juce::File m_dir;
    CAudioEngine* m_saved = nullptr;
};

// Upward zero crossings per second over [from, to) seconds.
double Frequency (const std::vector<float>& s, double rate, double from, double to)
{
    int crossings = 0, first = -1, last = -1;
    for (int i = (int) (from * rate) + 1; i < (int) (to * rate) && i < (int) s.size(); ++i)
        if (s[(size_t) i - 1] < 0.0f && s[(size_t) i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

double RmsDb (const std::vector<float>& s, double rate, double from, double to)
{
    double sum = 0.0;
    int n = 0;
    for (int i = (int) (from * rate); i < (int) (to * rate) && i < (int) s.size(); ++i, ++n)
        sum += (double) s[(size_t) i] * s[(size_t) i];
    return n > 0 ? juce::Decibels::gainToDecibels (std::sqrt (sum / n), -200.0) : -200.0;
}
} // namespace

TEST_F (PluginScoreTest, APluginTrackIsKeptInTheScoreAndExported)
{
    // 4/4 at 120 bpm: a whole A4 in the first bar
    auto s = MakePlayScore (1, 2);
    AddPlayNote (s->GetTrkBar (0, 0), 0, 2, 69, 1, 1, 100);
    s->InitAudioEngine (true);
    const int sine = gDevices.SetTrackOutput (&s->Tracks()[0], 2000);
    ASSERT_GT (sine, 0);
    ASSERT_EQ (gAudioEngine->GetPluginName (sine, false), "KT Sine (VST3)");
    TBus* bus = s->Tracks()[0].GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    ASSERT_EQ (bus->GetSourceNode(), sine);
    bus->SetInsertEffect (0, 0); // the first effect of the known list
    bus->SetInsertEffect (1, 2000);
    const int gain = bus->m_inserts[0], reverb = bus->m_inserts[1];
    ASSERT_EQ (gAudioEngine->GetPluginName (gain, false), "KT Gain (VST3)");
    ASSERT_EQ (gAudioEngine->GetPluginName (reverb, false), "Reverb");
    bus->SetInsertBypass (1, true);
    auto* g = GainOf (gain);
    ASSERT_NE (g, nullptr);
    g->setValueNotifyingHost (0.25f);
    const auto states = std::make_tuple (StateOf (sine), StateOf (gain), StateOf (reverb));
    const auto links = Links();
    const int output = bus->outputNode;

    juce::XmlElement root ("Score");
    s->WriteXml (root);
    const auto text = root.toString();
    EXPECT_TRUE (text.contains ("KT Sine")) << "its description is stored";
    s.reset();
    const auto parsed = ParseXmlSafely (text);
    ASSERT_NE (parsed, nullptr);
    auto back = std::make_unique<CScore>();
    ASSERT_EQ (back->ReadXml (*parsed, gArtist, {}), 0);

    TBus* b = back->Tracks()[0].GetEngineInstrument();
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->GetSourceNode(), sine);
    EXPECT_EQ (b->m_inserts[0], gain);
    EXPECT_EQ (b->m_inserts[1], reverb);
    EXPECT_EQ (b->outputNode, output);
    EXPECT_FALSE (b->IsInsertBypassed (0));
    EXPECT_TRUE (b->IsInsertBypassed (1));
    EXPECT_EQ (gAudioEngine->GetPluginName (sine, false), "KT Sine (VST3)");
    EXPECT_EQ (gAudioEngine->GetPluginName (gain, false), "KT Gain (VST3)");
    EXPECT_TRUE (std::make_tuple (StateOf (sine), StateOf (gain), StateOf (reverb)) == states);
    ASSERT_NE (GainOf (gain), nullptr);
    EXPECT_NEAR (GainOf (gain)->getValue(), 0.25f, 1e-4);
    EXPECT_TRUE (Links() == links);

    // the reopened score sounds: an A4 at a quarter of the level of the same at gain 1
    const auto quiet = m_dir.getChildFile ("kt-sine-quarter.wav"), loud = m_dir.getChildFile ("kt-sine-full.wav");
    TExportOptions o;
    o.tailSeconds = 0.5;
    ASSERT_TRUE (ExportScore (*engine, *back, quiet, o).ok);
    GainOf (gain)->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (ExportScore (*engine, *back, loud, o).ok);
    double rate = 0.0;
    const auto a = ReadWav (quiet, rate);
    const auto full = ReadWav (loud, rate);
    ASSERT_GT (rate, 0.0);
    ASSERT_GT (a.size(), (size_t) (1.6 * rate));
    EXPECT_NEAR (Frequency (a, rate, 0.5, 1.5), 440.0, 4.4);
    EXPECT_NEAR (RmsDb (full, rate, 0.5, 1.5) - RmsDb (a, rate, 0.5, 1.5), 12.0, 0.5);
    EXPECT_GT (RmsDb (a, rate, 0.5, 1.5), -40.0);
}

// A strip in audio mode moves its bus's output gain: 0.81 is -0.33 dB, 0.5 is -12 dB. The value
// is kept in the score file and the export of the reopened file is quieter by the difference.
TEST_F (PluginScoreTest, AnInstrumentTracksFaderIsSavedAndFollowsTheGainLawInTheExport)
{
    auto s = MakePlayScore (1, 2);
    AddPlayNote (s->GetTrkBar (0, 0), 0, 2, 69, 1, 1, 100);
    s->InitAudioEngine (true);
    ASSERT_GT (gDevices.SetTrackOutput (&s->Tracks()[0], 2000), 0);
    TBus* bus = s->Tracks()[0].GetEngineInstrument();
    ASSERT_NE (bus, nullptr);
    EXPECT_FLOAT_EQ (bus->GetVolume(), 0.81f);
    TExportOptions o;
    o.tailSeconds = 0.5;
    const auto full = m_dir.getChildFile ("fader-0.81.wav"), half = m_dir.getChildFile ("fader-0.50.wav");
    ASSERT_TRUE (ExportScore (*engine, *s, full, o).ok);

    bus->SetVolume (0.5f);
    const auto file = m_dir.getChildFile ("fader-0.50.kstx");
    ASSERT_EQ (s->Save (file.getFullPathName()), 0);
    s.reset();
    CScore back;
    ASSERT_EQ (back.Open (file, gArtist, {}), 0);
    ASSERT_NE (back.Tracks()[0].GetEngineInstrument(), nullptr);
    EXPECT_FLOAT_EQ (back.Tracks()[0].GetEngineInstrument()->GetVolume(), 0.5f);
    ASSERT_TRUE (ExportScore (*engine, back, half, o).ok);

    double rate = 0.0;
    const auto a = ReadWav (full, rate);
    const auto b = ReadWav (half, rate);
    ASSERT_GT (rate, 0.0);
    ASSERT_GT (b.size(), (size_t) (1.6 * rate));
    EXPECT_GT (RmsDb (b, rate, 0.5, 1.5), -50.0);
    EXPECT_NEAR (RmsDb (a, rate, 0.5, 1.5) - RmsDb (b, rate, 0.5, 1.5), 12.0 - 1.0 / 3.0, 0.5);
}

// A score is outside input: a "FILTER" is made only for the program's own processors and
// plug-ins of the known list that are not black-listed, never from a file it names.
TEST_F (PluginScoreTest, AScoreMakesOnlyKnownPluginsAndTheProgramsOwn)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    const auto gainFile = testplugins::Bundle ("KT Gain").getFullPathName();
    const auto described = [] (const juce::PluginDescription& d, int nodeId, const juce::String& state = {}) {
        juce::XmlElement filter ("FILTER");
        filter.setAttribute ("nodeId", nodeId);
        filter.addChildElement (d.createXml().release());
        if (state.isNotEmpty())
            filter.createNewChildElement ("STATE")->addTextElement (state);
        return filter;
    };
    auto sine = testplugins::Describe (*engine, "KT Sine");
    auto gain = testplugins::Describe (*engine, "KT Gain");
    auto stranger = gain;
    stranger.name = stranger.descriptiveName = "Stranger";
    stranger.manufacturerName = "Elsewhere";
    stranger.uniqueId = stranger.deprecatedUid = 4242;
    auto moved = sine;
    moved.fileOrIdentifier = "/nowhere/KT Sine.vst3";
    auto sineAsOther = sine;
    sineAsOther.uniqueId = 999; // another uid: found again by name and maker
    juce::MemoryBlock random (48);
    juce::Random (5).fillBitsRandomly (random.getData(), random.getSize());

    struct Case
    {
        const char* what;
        juce::XmlElement filter;
        juce::String made; // the name of the node made; empty: none
    };
    Case cases[] = {
        { "a known plug-in", described (sine, 10), "KT Sine (VST3)" },
        { "a known plug-in whose file moved", described (moved, 11), "KT Sine (VST3)" },
        { "a known plug-in by name and maker", described (sineAsOther, 12), "KT Sine (VST3)" },
        { "a file the list does not know", described (stranger, 13), "" },
        { "the program's reverb", described (CReverbProcessor::Describe(), 14), "Reverb" },
        { "node id 0", described (CReverbProcessor::Describe(), 0), "" },
        { "random state", described (CReverbProcessor::Describe(), 15, random.toBase64Encoding()), "Reverb" },
        { "an internal name that is none", described ([] { auto d = CReverbProcessor::Describe(); d.name = "/tmp/x.so"; return d; }(), 16), "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int id = engine->LoadFilter (c.filter, -1);
        if (c.made.isEmpty())
            EXPECT_EQ (id, -1);
        else
        {
            ASSERT_GT (id, 0);
            EXPECT_EQ (engine->GetPluginName (id, false), c.made);
            EXPECT_EQ (id, c.filter.getIntAttribute ("nodeId"));
        }
    }
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_FLOAT_EQ (engine->GetNodeProcessor (15)->getParameter (0), 0.5f) << "random state changes nothing";
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // a black-listed entry is not made, though the list knows it
    engine->GetKnownPlugins().addToBlacklist (gain.fileOrIdentifier);
    EXPECT_EQ (engine->LoadFilter (described (gain, 20), -1), -1);
    engine->GetKnownPlugins().removeFromBlacklist (gain.fileOrIdentifier);
    EXPECT_EQ (engine->GetPluginName (engine->LoadFilter (described (gain, 21), -1), false), "KT Gain (VST3)");
    EXPECT_EQ (gain.fileOrIdentifier, gainFile);

    // a whole mixer with such a node loads the rest
    juce::XmlElement doc ("AudioEngine");
    auto* nodes = doc.createNewChildElement ("NODES");
    nodes->addChildElement (new juce::XmlElement (described (stranger, 40)));
    nodes->addChildElement (new juce::XmlElement (described (CReverbProcessor::Describe(), 41)));
    engine->LoadGraphState (doc);
    EXPECT_EQ (engine->GetNodeProcessor (40), nullptr);
    EXPECT_EQ (engine->GetPluginName (41, false), "Reverb");
    EXPECT_NE (engine->GetNodeProcessor (engine->GetAudioOutputNode()), nullptr);
}

// A hosted plug-in's stored state reaches it only as XML the checked parser reads with chunks
// whose counts fit: a state whose text is not UTF-8 (the framework's host parser read past its
// end) or whose chunk declares more bytes than it holds leaves the plug-in as it was, and a
// state the plug-in gave still applies.
TEST_F (PluginScoreTest, AHostedPluginTakesOnlyAStateItsHostCanRead)
{
    ASSERT_EQ (engine->CreateScoreGraph(), 0);
    const auto gain = testplugins::Describe (*engine, "KT Gain");
    const auto filter = [&] (int nodeId, const juce::MemoryBlock& state) {
        juce::XmlElement f ("FILTER");
        f.setAttribute ("nodeId", nodeId);
        f.addChildElement (gain.createXml().release());
        if (state.getSize() > 0)
            f.createNewChildElement ("STATE")->addTextElement (state.toBase64Encoding());
        return f;
    };
    const int first = engine->LoadFilter (filter (30, {}), -1);
    ASSERT_GT (first, 0);
    ASSERT_NE (GainOf (first), nullptr);
    GainOf (first)->setValueNotifyingHost (0.25f);
    juce::MemoryBlock real;
    engine->GetNodeProcessor (first)->getStateInformation (real);

    const int kept = engine->LoadFilter (filter (31, real), -1);
    ASSERT_GT (kept, 0);
    ASSERT_NE (GainOf (kept), nullptr);
    EXPECT_FLOAT_EQ (GainOf (kept)->getValue(), 0.25f);

    juce::MemoryBlock damaged;
    ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings/pluginstate-not-utf8.bin").loadFileAsData (damaged));
    // a chunk whose count is more than its characters hold: the host's decoder would size its
    // buffer by it
    juce::MemoryBlock counted;
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement ("4000000000.AAAA");
    juce::AudioProcessor::copyXmlToBinary (wrapper, counted);
    int nodeId = 32;
    for (const auto* state : { &damaged, &counted })
    {
        const int refused = engine->LoadFilter (filter (nodeId++, *state), -1);
        ASSERT_GT (refused, 0) << "the plug-in is made, without the state";
        ASSERT_NE (GainOf (refused), nullptr);
        EXPECT_FLOAT_EQ (GainOf (refused)->getValue(), 1.0f);
    }
}
