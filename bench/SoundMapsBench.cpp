// Instrument definition speed: loading 64 documents of 2,000 instruments each (it runs after
// every MIDI-settings Done), finding an instrument by sound id among 5,000, and filling the
// instrument chooser's columns for a library of 5,000 instruments in four menu levels.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include "BenchMain.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "commands/TTrackRequest.h"
#include "dialogs/CPickInstrument.h"

namespace
{
// A home of its own whose "Sound Maps" folder holds `documents` "General MIDI" documents of
// `instruments` instruments each, 10 menus x 5 submenus x 4 sections x 10 groups deep.
juce::File MakeHome (const juce::String& name, int documents, int instruments)
{
    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrune-bench-" + name);
    home.deleteRecursively();
    const juce::File maps = home.getChildFile (".config/Tellwick/Kestrune 5/Sound Maps");
    maps.createDirectory();
    for (int d = 0; d < documents; ++d)
    {
        juce::MemoryOutputStream doc; // a growing string would copy itself on every line
        doc << "<VSTNameDocument name=\"Library " << d << "\">\n<Device name=\"General MIDI\" usesPatchNames=\"yes\"/>\n<Instruments>\n";
        const int perGroup = std::max (1, instruments / 2000);
        int made = 0;
        for (int m = 0; m < 10 && made < instruments; ++m)
        {
            doc << "<Menu name=\"Menu " << m << "\">\n";
            for (int s = 0; s < 5 && made < instruments; ++s)
            {
                doc << "<SubMenu name=\"Sub " << s << "\">\n";
                for (int c = 0; c < 4 && made < instruments; ++c)
                {
                    doc << "<Section name=\"Section " << c << "\">\n";
                    for (int g = 0; g < 10 && made < instruments; ++g)
                    {
                        doc << "<Group name=\"Group " << g << "\">\n";
                        for (int i = 0; i < perGroup * 5 && made < instruments; ++i, ++made)
                            doc << "<Instrument name=\"Instrument " << made << "\" prgChg=\"" << (made % 128 + 1)
                                << "\" soundID=\"family" << m << ".kind" << s << ".member" << made << "\" lownote=\"C2\" highnote=\"C6\"/>\n";
                        doc << "</Group>\n";
                    }
                    doc << "</Section>\n";
                }
                doc << "</SubMenu>\n";
            }
            doc << "</Menu>\n";
        }
        doc << "</Instruments>\n</VSTNameDocument>\n";
        maps.getChildFile ("library-" + juce::String (d) + ".xml").replaceWithData (doc.getData(), doc.getDataSize());
    }
    return home;
}

void Load (const juce::File& home)
{
    ::setenv ("KESTRUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
    gSoundMaps.LoadInstrumentDefinitions();
    ::unsetenv ("KESTRUNE_HOME");
}

void BM_LoadInstrumentDefinitions (benchmark::State& state)
{
    const juce::File home = MakeHome ("load", 64, 2000);
    for (auto _ : state)
    {
        Load (home);
        benchmark::DoNotOptimize (gSoundMaps.CountLibraries (0));
    }
    state.counters["libraries"] = gSoundMaps.CountLibraries (0);
    home.deleteRecursively();
}
BENCHMARK (BM_LoadInstrumentDefinitions)->Unit (benchmark::kMillisecond);

// The first load of a run (at start-up): no table, no lists grown yet.
void BM_LoadInstrumentDefinitionsFirst (benchmark::State& state)
{
    const juce::File home = MakeHome ("load-first", 64, 2000);
    for (auto _ : state)
    {
        state.PauseTiming();
        CSoundMaps::FreeTable();
        state.ResumeTiming();
        Load (home);
        benchmark::DoNotOptimize (gSoundMaps.CountLibraries (0));
    }
    state.counters["libraries"] = gSoundMaps.CountLibraries (0);
    home.deleteRecursively();
}
BENCHMARK (BM_LoadInstrumentDefinitionsFirst)->Unit (benchmark::kMillisecond);

void BM_FindInstrumentBySoundId (benchmark::State& state)
{
    const juce::File home = MakeHome ("find", 1, 5000);
    Load (home);
    // the last instrument: every one before it is passed over
    int16_t last[8] = {};
    if (const TSoundMapEntry* e = gSoundMaps.GetInstrumentAt (0, 0, 4999))
        std::memcpy (last, e->soundId, sizeof last);
    int found = -1;
    for (auto _ : state)
        benchmark::DoNotOptimize (found = gSoundMaps.FindInstrumentBySoundId (0, 0, -1, last, true));
    state.counters["index"] = found;
    home.deleteRecursively();
}
BENCHMARK (BM_FindInstrumentBySoundId)->Unit (benchmark::kMicrosecond);

void BM_BrowsePaneFill (benchmark::State& state)
{
    const juce::File home = MakeHome ("browse", 1, 5000);
    Load (home);
    TTrackRequest request;
    request.device = 0;
    request.libraryIndex = 0;
    CPickInstrument pick (request, "Instrument 4999", false);
    for (auto _ : state)
        pick.m_browser.Fill();
    state.counters["columns"] = pick.m_browser.m_numColumns;
    home.deleteRecursively();
}
BENCHMARK (BM_BrowsePaneFill)->Unit (benchmark::kMillisecond);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
