// The chord-symbol library read at start-up, chord recognition from played pitches, and
// instrument-sound matching as MusicXML import uses it.
#include <benchmark/benchmark.h>
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include "libraries/InstrumentTable.h"

namespace
{
// A library of n distinct chords spread over tunings, kinds, roots and shapes.
void Fill (CGuitarLib& lib, int n)
{
    lib.DeleteItem (0);
    for (int i = 0; i < n; ++i)
    {
        CGuitarFrame f;
        f.tuning = (uint8_t) (i % 4);
        f.type = (uint8_t) ((i / 4) % kNumChordKinds);
        f.root = (uint8_t) ((i / 336) % 12);
        f.bass = f.root;
        f.startFret = (uint8_t) (i / 4032);
        for (int s = 0; s < 6; ++s)
            f.fretPos[s] = (int8_t) ((i + s) % 5 - 1);
        f.bDefault = 1;
        f.uniqueID = (int16_t) GetChordKindMask (f.type);
        lib.AddFrame (f);
    }
}

void BM_ChordLibraryRead (benchmark::State& state)
{
    CGuitarLib source;
    Fill (source, (int) state.range (0));
    juce::XmlElement root ("ChordLibrary");
    source.WriteChordLibrary (root, true);
    for (auto _ : state)
    {
        CGuitarLib lib;
        lib.ReadChordLibrary (root, true);
        benchmark::DoNotOptimize (lib.GetCount());
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_ChordLibraryRead)->Arg (500)->Arg (2000)->Arg (8000)->Unit (benchmark::kMillisecond);

void BM_RecognizeChord (benchmark::State& state)
{
    CGuitarLib lib;
    Fill (lib, 2000);
    const int pitches[] = { 64, 67, 72, 76 }; // a C major chord over E: found on the second try
    int root = 0, bass = 0, mask = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (lib.RecognizeChord (pitches, 4, root, bass, mask));
}
BENCHMARK (BM_RecognizeChord);

void BM_FindInstrumentSound (benchmark::State& state)
{
    TInstrumentSoundList list;
    BuildInstrumentSounds (list);
    const juce::String id ("unpitched.metal.cymbal.crash.medium");
    for (auto _ : state)
        benchmark::DoNotOptimize (FindInstrumentSound (list, id));
}
BENCHMARK (BM_FindInstrumentSound);
} // namespace

BENCHMARK_MAIN();
