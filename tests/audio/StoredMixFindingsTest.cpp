// Scores whose stored mixer states were damaged (found by fuzzing, kept in
// tests/fixtures/fuzz-findings): their exports stay within full scale and hold numbers only.
#include <cmath>
#include <gtest/gtest.h>
#include "AudioTestSupport.h"
#include "EngineFixture.h"
#include "../../bench/ExportTool.h"
#include "app/SafeXml.h"
#include "audio/COutputProcessor.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "formats/KstxFile.h"

using namespace audiotest;

namespace
{
using StoredMixFindingsTest = EngineFixture;
} // namespace

// Every output processor of the first stores gain="10" (once +270 dBFS), of the second
// pan="nan" (once every sample NaN).
TEST_F (StoredMixFindingsTest, DamagedGainAndPanRenderWithinFullScale)
{
    for (const char* name : { "kstx-overflow-1.kstx", "kstx-overflow-2.kstx" })
    {
        SCOPED_TRACE (name);
        const auto copy = m_dir.getChildFile (name);
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name).copyFileTo (copy));
        CScore score;
        ASSERT_EQ (score.Open (copy, gArtist, {}), 0);
        const auto wav = m_dir.getChildFile (juce::String (name) + ".wav");
        wav.deleteFile();
        ASSERT_TRUE (ExportScore (*engine, score, wav, {}).ok);
        juce::AudioBuffer<float> b;
        double rate = 0.0;
        int channels = 0;
        ASSERT_TRUE (ReadAudioFile (wav, b, rate, channels));
        ASSERT_EQ (b.getNumChannels(), 2);
        ASSERT_GT (b.getNumSamples(), (int) rate);
        int notFinite = 0;
        float peak = 0.0f;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const float v = b.getSample (c, i);
                notFinite += std::isfinite (v) ? 0 : 1;
                peak = std::max (peak, std::abs (v));
            }
        EXPECT_EQ (notFinite, 0);
        EXPECT_LE (peak, 1.0f);
        EXPECT_GT (peak, 0.0f); // the notes still sound
    }
}

// A document the program opens as an empty score: nothing to play, said so, nothing written.
TEST_F (StoredMixFindingsTest, AnEmptyScoreIsNotExported)
{
    const auto doc = m_dir.getChildFile ("empty-score.kstx");
    juce::XmlElement root ("Score");
    root.createNewChildElement ("a");
    const auto packed = KstxFile::Compress (root);
    ASSERT_TRUE (doc.replaceWithData (packed.getData(), packed.getSize()));
    CScore score;
    ASSERT_EQ (score.Open (doc, gArtist, {}), 0);
    ASSERT_TRUE (score.IsEmpty());
    const auto wav = m_dir.getChildFile ("empty-score.wav");
    wav.deleteFile();
    const auto result = ExportScore (*engine, score, wav, {});
    EXPECT_FALSE (result.ok);
    EXPECT_TRUE (result.error.isNotEmpty());
    EXPECT_FALSE (wav.existsAsFile());
}

// A state text whose byte count is negative or far beyond its characters (found by fuzzing a
// filter preset and a patch file) once had the framework's decoder allocate what the count
// said: such a state is no state, and the processor keeps its controls.
TEST_F (StoredMixFindingsTest, AStateCountBeyondItsTextIsNoState)
{
    if (engine->GetCurrentGraph() == nullptr)
        engine->CreateScoreGraph();
    ASSERT_NE (engine->GetCurrentGraph(), nullptr);
    const int node = engine->AddNode (new COutputProcessor(), 0);
    ASSERT_GT (node, 0);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const auto gain = [&] { return engine->GetNodeProcessor (node)->getParameter (0); };
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    const float before = gain();
    const auto findings = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings");
    engine->RestoreFilterState (findings.getChildFile ("filterpreset-state-count.xml"), node);
    EXPECT_EQ (gain(), before);
    const auto patches = ParseXmlFileSafely (findings.getChildFile ("patchfile-state-count.xml"));
    ASSERT_NE (patches, nullptr);
    ASSERT_EQ (patches->getNumChildElements(), 3);
    for (auto* patch : patches->getChildIterator())
    {
        EXPECT_TRUE (engine->ApplyNodeState (patch->getChildByName ("State"), node));
        EXPECT_EQ (gain(), before);
    }
    // a count its characters hold is read
    juce::MemoryBlock state;
    COutputProcessor loud;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    loud.setParameter (0, 0.3f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    loud.getStateInformation (state);
    juce::XmlElement good ("State");
    good.addTextElement (state.toBase64Encoding());
    EXPECT_TRUE (engine->ApplyNodeState (&good, node));
    EXPECT_FLOAT_EQ (gain(), 0.3f);
}
