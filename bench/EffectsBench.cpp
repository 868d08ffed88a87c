// Speed of the mixer's document and of the built-in effects: storing and rebuilding the graph
// of a 64-track score with two inserts (Reverb, Equalizer) per track, as saving and opening
// wait on them, and one 512-sample stereo block through the Reverb and the Equalizer.
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "../tests/score/ScoreFixture.h"
#include "audio/CAudioEngine.h"
#include "audio/CEQProcessor.h"
#include "audio/CReverbProcessor.h"
#include "audio/TBus.h"

namespace
{
// The engine and the 64-track score with its inserts, made once.
struct TMixer
{
    TMixer()
    {
        score = MakeScore (64, 4);
        score->InitAudioEngine (true);
        for (auto& track : score->Tracks())
            if (TBus* bus = track.GetEngineInstrument())
            {
                bus->SetInsertEffect (0, 2000);
                bus->SetInsertEffect (1, 2001);
            }
        engine.SaveGraphState (&document, score.get());
    }
    CAudioEngine engine;
    std::unique_ptr<CScore> score;
    juce::XmlElement document { "AudioEngine" };
};

TMixer& Mixer()
{
    static TMixer mixer;
    return mixer;
}

void BM_SaveGraphState (benchmark::State& state)
{
    auto& m = Mixer();
    for (auto _ : state)
    {
        juce::XmlElement parent ("AudioEngine");
        m.engine.SaveGraphState (&parent, m.score.get());
        benchmark::DoNotOptimize (parent.getNumChildElements());
    }
}
BENCHMARK (BM_SaveGraphState)->Unit (benchmark::kMillisecond);

void BM_LoadGraphState (benchmark::State& state)
{
    auto& m = Mixer();
    for (auto _ : state)
        m.engine.LoadGraphState (m.document);
}
BENCHMARK (BM_LoadGraphState)->Unit (benchmark::kMillisecond);

void Process (benchmark::State& state, juce::AudioProcessor& p)
{
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        state.ResumeTiming();
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getSample (0, 511));
    }
}

void BM_ReverbBlock (benchmark::State& state)
{
    CReverbProcessor reverb;
    Process (state, reverb);
}
BENCHMARK (BM_ReverbBlock)->Unit (benchmark::kMicrosecond);

void BM_EqualizerBlock (benchmark::State& state)
{
    CEQProcessor eq;
    Process (state, eq);
}
BENCHMARK (BM_EqualizerBlock)->Unit (benchmark::kMicrosecond);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
