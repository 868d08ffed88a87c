// Two committed scores on GM Player 1, alike but for the Reverb in the master bus's first
// insert: the score keeps the insert with its settings, and its export carries the tail.
#include <gtest/gtest.h>
#include "AudioTestSupport.h"
#include "EngineFixture.h"
#include "../../bench/ExportTool.h"
#include "audio/CReverbProcessor.h"
#include "audio/TBus.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"

using namespace audiotest;

namespace
{
// Opens, exports and measures a score twice, once without and once with the reverb insert, and
// compares the two levels. ExportedLevel does the whole round for one file and hands the open
// score to a callback before exporting it, so the test can inspect the mixer that produces the
// sound. The callbacks reach that mixer through gAudioEngine, so they depend on the score just
// opened being the current one.
class ReverbFixturesTest : public EngineFixture
{
protected:
    // The fixture opened as the program opens it, and its export's RMS over 1.5-3.5 s in dBFS.
    double ExportedLevel (const char* name, std::function<void (CScore&)> check)
    {
        const auto copy = m_dir.getChildFile (name);
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score").getChildFile (name).copyFileTo (copy));
        CScore score;
        EXPECT_EQ (score.Open (copy, gArtist, {}), 0);
        check (score);
        const auto wav = m_dir.getChildFile (juce::String (name) + ".wav");
        // A WAV left by an earlier run must not be measured in place of this export.
        wav.deleteFile();
        EXPECT_TRUE (ExportScore (*engine, score, wav, {}).ok);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
        if (reader == nullptr)
            return -200.0;
        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        // At 44100 Hz the window starts at sample 66150 and is 88200 long, so the export needs at
        // least 154350 samples.
        const int from = (int) (1.5 * reader->sampleRate), count = (int) (2.0 * reader->sampleRate);
        EXPECT_GE (b.getNumSamples(), from + count);
        return juce::Decibels::gainToDecibels (Rms (b, 0, from, count), -200.0);
    }

};
} // namespace

TEST_F (ReverbFixturesTest, TheReverbInsertIsKeptAndRingsOnAfterTheNote)
{
    const double dry = ExportedLevel ("reverb-dry.kstx", [] (CScore& s) {
        ASSERT_EQ (s.GetNumTracks(), 1);
        TBus* bus = gAudioEngine->GetMasterBus();
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->m_inserts[0], -1);
    });
    const double wet = ExportedLevel ("reverb-insert.kstx", [] (CScore& s) {
        TBus* bus = gAudioEngine->GetMasterBus();
        ASSERT_NE (bus, nullptr);
        // The insert slot holds a node id, not a processor; the cast gives null for a missing node
        // as well as for another kind of processor.
        auto* reverb = dynamic_cast<CReverbProcessor*> (gAudioEngine->GetNodeProcessor (bus->m_inserts[0]));
        ASSERT_NE (reverb, nullptr);
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        EXPECT_FLOAT_EQ (reverb->getParameter (0), 0.9f);
        EXPECT_FALSE (bus->IsInsertBypassed (0));
        EXPECT_FLOAT_EQ (reverb->getParameter (2), 0.75f);
        EXPECT_FLOAT_EQ (reverb->getParameter (3), 0.5f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    });
    // A silent dry export measures -200 dB, so the difference alone would accept a wet one of -180
    // dB; this floor demands a real tail.
    EXPECT_GT (wet, -70.0);
    EXPECT_GE (wet - dry, 15.0) << "dry " << dry << " dB, with the reverb " << wet << " dB";
}
