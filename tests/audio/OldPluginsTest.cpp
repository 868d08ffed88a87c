// The plug-in chunk of older binary documents: instruments are made again for the tracks that
// played them, with their saved states; tracks that shared one share the new instance; unknown
// plug-ins leave their tracks on the built-in player; state lengths never reach past the chunk.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "../playback/SeqFixture.h"
#include "app/Flags.h"
#include "audio/CDevices.h"
#include "audio/COutputProcessor.h"
#include "audio/TBus.h"
#include "formats/CChunkFile.h"

namespace
{
class OldPluginsTest : public ::testing::Test, public SeqFixture
{
protected:
    void SetUp() override
    {
        // an instrument the engine can make: the output processor keeps a state we can read back
        juce::PluginDescription d = COutputProcessor::Describe();
        d.isInstrument = true;
        gAudioEngine->GetKnownPlugins().addType (d);
        score = MakePlayScore (4, 1);
        score->InitAudioEngine (true);
    }

    void PlayOn (int track, int device)
    {
        for (auto& v : score->Tracks()[track].m_voices)
            v.deviceId = device;
    }

    // The saved state of an output processor at `gain`.
    static std::string State (double gain)
    {
        juce::XmlElement xml ("OutputSettings");
        xml.setAttribute ("gain", gain);
        xml.setAttribute ("pan", 0.5);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return std::string ((const char*) block.getData(), block.getSize());
    }

    // A "VSTD" chunk around body, then a trailer the reader must not take as plug-in data.
    void Read (const std::string& body)
    {
        std::vector<uint8_t> bytes { 'V', 'S', 'T', 'D' };
        const auto n = (uint32_t) body.size();
        for (int shift : { 24, 16, 8, 0 })
            bytes.push_back ((uint8_t) (n >> shift));
        bytes.insert (bytes.end(), body.begin(), body.end());
        const std::string trailer = "<VSTI Name=\"Output Processor\" Slot=\"9\"><Chunk Length=\"2\">xx";
        bytes.insert (bytes.end(), trailer.begin(), trailer.end());
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        CChunkFile file (in);
        score->ReadOldPlugins (file);
    }

    double GainOf (int track)
    {
        juce::MemoryBlock state;
        auto* p = gAudioEngine->GetNodeProcessor (score->Tracks()[track].GetInstrumentId());
        if (p == nullptr)
            return -1.0;
        p->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        return xml != nullptr ? xml->getDoubleAttribute ("gain", -1.0) : -1.0;
    }

    std::unique_ptr<CScore> score;
};

std::string Instrument (const char* name, int slot, const std::string& state, int length = -1)
{
    return std::string ("<VSTI Name=\"") + name + "\" ID=\"1\" Slot=\"" + std::to_string (slot)
           + "\" Mute=\"0\" Left=\"0\" Top=\"0\" Right=\"10\" Bottom=\"10\">" + "<Chunk Length=\""
           + std::to_string (length < 0 ? (int) state.size() : length) + "\">" + state;
}
} // namespace

TEST_F (OldPluginsTest, SharedInstrumentIsMadeOnceWithItsState)
{
    PlayOn (0, 2003);
    PlayOn (1, 2003);
    PlayOn (2, 2005); // its plug-in is not in the chunk
    PlayOn (3, 2);    // a MIDI output stays
    Read ("<Instruments Count=\"1\">" + Instrument ("Output Processor", 3, State (0.25)) + "</VSTI></Instruments>");

    const CTrack& first = score->Tracks()[0];
    const int node = first.GetInstrumentId();
    ASSERT_GE (node, 0);
    EXPECT_EQ (first.m_voices[0].deviceId, 2000);
    EXPECT_EQ (first.GetEngineInstrument()->GetSourceNode(), node);
    EXPECT_DOUBLE_EQ (GainOf (0), 0.25);
    const CTrack& second = score->Tracks()[1];
    EXPECT_EQ (second.GetInstrumentId(), node) << "one instance for both";
    EXPECT_EQ (second.m_voices[0].deviceId, 3000 + node);
    EXPECT_EQ (second.GetEngineInstrument()->GetSourceNode(), node);
    EXPECT_EQ (score->Tracks()[2].m_voices[0].deviceId, 0);
    EXPECT_EQ (score->Tracks()[3].m_voices[0].deviceId, 2);
}

TEST_F (OldPluginsTest, UnknownInstrumentSkipsItsStateAndLeavesTheBuiltInPlayer)
{
    PlayOn (0, 2007);
    PlayOn (1, 2003);
    // the unknown plug-in's state holds text that looks like tags: it is skipped, not read
    const std::string fake = "<VSTI Name=\"Output Processor\" Slot=\"7\">";
    Read (Instrument ("Nowhere", 7, fake) + "</VSTI>" + Instrument ("Output Processor", 3, State (0.5)) + "</VSTI>");
    EXPECT_EQ (score->Tracks()[0].m_voices[0].deviceId, 0);
    EXPECT_EQ (score->Tracks()[0].GetEngineInstrument()->GetSourceNode(), gAudioEngine->GetGMPlayerNode (0));
    EXPECT_DOUBLE_EQ (GainOf (1), 0.5);
}

TEST_F (OldPluginsTest, StateLengthsAreBoundByTheChunk)
{
    struct Case
    {
        const char* name;
        int length; // as the tag claims
    };
    for (const Case& c : { Case { "over-counted", 1 << 30 }, Case { "negative", -20 }, Case { "past int range", -1 } })
    {
        SCOPED_TRACE (c.name);
        score = MakePlayScore (2, 1);
        score->InitAudioEngine (true);
        PlayOn (0, 2003);
        PlayOn (1, 2004);
        const std::string state = State (0.75);
        std::string body = c.length == -1 ? "<VSTI Name=\"Output Processor\" Slot=\"3\"><Chunk Length=\"99999999999999999999\">" + state
                                          : Instrument ("Output Processor", 3, state, c.length);
        Read (body);
        // the state is what the chunk holds; nothing after the chunk was taken as a tag
        EXPECT_EQ (score->Tracks()[0].m_voices[0].deviceId, 2000);
        EXPECT_EQ (score->Tracks()[1].m_voices[0].deviceId, 0);
        if (c.length > 0)
        {
            EXPECT_DOUBLE_EQ (GainOf (0), 0.75);
        }
    }
}

TEST_F (OldPluginsTest, PreviewReadsNothing)
{
    PlayOn (0, 2003);
    score->m_bPreviewOnly = true;
    Read (Instrument ("Output Processor", 3, State (0.25)));
    EXPECT_EQ (score->Tracks()[0].m_voices[0].deviceId, 2003);
    EXPECT_EQ (score->Tracks()[0].GetInstrumentId(), -1);
}
