// 64 wavetable voices of a looping GM-bank sample, with filter envelope, vibrato and volume
// envelope, rendered into four buses for 10 s at 44.1 kHz.
#include "synth/MSynVoiceWtbl.h"
#include "synth/MSynRegionsWtbl.h"
#include "synth/MWtblReader.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include <algorithm>

namespace
{
constexpr int kVoices = 64;
constexpr int64_t kBlock = 512;
constexpr int64_t kFrames = 441000; // 10 s

// Loading the bank, choosing the region and building the voices happen once, ahead of the state
// loop, so only starting and rendering the voices is timed.
void RenderVoices (benchmark::State& state)
{
    MWtblReader reader;
    MSynRegionsWtbl set;
    // The calls run in this order and the first failure stops the chain. SkipWithError must be
    // followed by a return before the state loop starts.
    if (reader.Open ("/usr/share/sounds/sf2/TimGM6mb.sf2") != SYN_OK || set.Initialize() != SYN_OK
        || set.Load (&reader, 0, 0, 48, 0) != SYN_OK) // strings: long loops
    {
        state.SkipWithError ("GM bank not available");
        return;
    }
    MSynRegionWtbl region;
    // The first looping region is copied by value, so the overrides below leave the set's own
    // region as loaded.
    for (int i = 0; i < set.GetCount(); ++i)
        if (set.GetRegion (i)->m_loopMode != 0)
        {
            region = *set.GetRegion (i);
            break;
        }
    region.m_modEnvToCutoff = 24;
    region.m_modAttack = 0;
    region.m_modDecay = 1200;
    region.m_modSustain = 500;
    region.m_vibDepthIndex = 40;
    region.m_vibRateIndex = 50;
    // A cutoff the bank supplies is kept; only a negative one becomes 90.
    if (region.m_cutoffIndex < 0)
        region.m_cutoffIndex = 90;

    // All voices share these two buffers, which works because they render one after another.
    // Declared before the voices, the buffers also outlive them.
    std::vector<float> scratch ((size_t) kBlock);
    std::vector<int16_t> modulation ((size_t) kBlock);
    std::vector<std::unique_ptr<MSynVoiceWtbl>> voices;
    MSynVoiceInfo info;
    info.m_busAtt[2] = 200;
    info.m_busAtt[3] = 300;
    for (int v = 0; v < kVoices; ++v)
    {
        auto voice = std::make_unique<MSynVoiceWtbl> (2, 4);
        voice->Initialize();
        voice->SetSampleRate (44100.0f);
        voice->SetBlockSize (kBlock);
        voice->SetScratch (scratch.data(), modulation.data());
        voices.push_back (std::move (voice));
    }
    std::vector<float> buses[4];
    for (auto& b : buses)
        b.assign ((size_t) kBlock, 0.0f);
    float* busPtrs[4] = { buses[0].data(), buses[1].data(), buses[2].data(), buses[3].data() };

    for (auto _ : state)
    {
        // Each iteration restarts all voices. Keys run from 48 to 71 and wrap: voice 23 gets 71,
        // voice 24 gets 48 again and voice 63 gets 63.
        for (int v = 0; v < kVoices; ++v)
        {
            info.m_key = (uint8_t) (48 + v % 24);
            voices[(size_t) v]->StartRegion (&info, &region);
        }
        // Blocks are never cut short: 441000 / 512 is about 861.3, so 862 full blocks are
        // rendered.
        for (int64_t done = 0; done < kFrames; done += kBlock)
        {
            for (auto& b : buses)
                std::fill (b.begin(), b.end(), 0.0f);
            for (auto& voice : voices)
                voice->RenderVoice (busPtrs, kBlock);
            benchmark::DoNotOptimize (buses[0].data());
        }
    }
    state.SetItemsProcessed (state.iterations() * kFrames);
    state.counters["stereo_frames_per_s"] = benchmark::Counter ((double) (state.iterations() * kFrames), benchmark::Counter::kIsRate);
    state.counters["voice_samples_per_s"] = benchmark::Counter ((double) (state.iterations() * kFrames * kVoices), benchmark::Counter::kIsRate);
    // Audio seconds over elapsed time: an iteration covers 10 s, so one taking 50 ms reports 200.
    state.counters["x_realtime"] = benchmark::Counter ((double) (state.iterations() * kFrames) / 44100.0, benchmark::Counter::kIsRate);
}
}

BENCHMARK (RenderVoices)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
