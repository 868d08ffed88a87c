/*
 * Times rebuilding and searching the tree of gLibraryPanel. The data is set up once in main:
 * inside the rig's callback the audio engine is published, FillLibrary writes presets and installs
 * instruments, and then the benchmarks run. Both benchmarks use that one panel and skip with an
 * error when it is null.
 */
#include <benchmark/benchmark.h>
#include "BenchOpenScoreRig.h"
#include <cstring>
#include "../tests/support/SoundMapFixtures.h"
#include "audio/CAudioEngine.h"
#include "panels/CLibraryItem.h"
#include "panels/CLibraryPanel.h"

// The instrument library panel with a large library: the tree built again for 5,000 library
// instruments and 500 user presets (in 50 folders), and one step of the search.
namespace
{
constexpr int kInstruments = 5000, kPresetFolders = 50, kPresetsPerFolder = 10;

void FillLibrary()
{
    const juce::File presets = CLibraryPanel::GetPresetFolder();
    for (int f = 0; f < kPresetFolders; ++f)
    {
        const juce::File folder = presets.getChildFile ("Folder " + juce::String (f));
        folder.createDirectory();
        // File names are the same on every run, so a repeat run rewrites these 500 files and adds
        // no more.
        for (int p = 0; p < kPresetsPerFolder; ++p)
            folder.getChildFile ("Preset " + juce::String (p) + ".xml").replaceWithText ("<Patches/>");
    }
    SoundMapFixtures::Clear();
    std::vector<TSoundMapEntry> list ((size_t) kInstruments);
    static const char* const kKinds[] = { "Violin", "Viola", "Cello", "Flute", "Oboe", "Horn", "Harp", "Piano" };
    for (int i = 0; i < kInstruments; ++i)
    {
        TSoundMapEntry& e = list[(size_t) i];
        e = {};
        // The kinds take turns, so every eighth name is a cello (Cello 2, Cello 10 and so on), 625
        // of the 5,000.
        const juce::String name = juce::String (kKinds[i % 8]) + " " + juce::String (i);
        // Copies at most one byte less than the array holds; the entry was just zeroed, so a cut
        // name still ends in a zero.
        std::strncpy (e.name, name.toRawUTF8(), sizeof e.name - 1);
    }
    SoundMapFixtures::SetInstruments (0, 0, std::move (list));
    CLibraryPanel::ForgetRememberedLibraries();
    // Selects the same device and library, 0 and 0, that SetInstruments was given above.
    gLibraryPanel->m_deviceId = 0;
    gLibraryPanel->m_libraryIndex = 0;
    gLibraryPanel->setSize (280, 900);
}

// Counts the items below this one but not the item itself, whether folders are open or closed: a
// folder of 10 presets adds 11 to its parent's count.
int CountRows (juce::TreeViewItem* item)
{
    int n = 0;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        n += 1 + CountRows (item->getSubItem (i));
    return n;
}

void BM_LibraryTreeRebuild (benchmark::State& state)
{
    if (gLibraryPanel == nullptr)
    {
        state.SkipWithError ("no library panel");
        return;
    }
    for (auto _ : state)
        gLibraryPanel->RebuildTree (false);
    state.counters["rows"] = CountRows (gLibraryPanel->m_root.get());
}
BENCHMARK (BM_LibraryTreeRebuild)->Unit (benchmark::kMillisecond);

// One step of a search for "cello": the next matching instrument, its folders opened and the
// earlier hit's closed; after the last match the search starts over.
void BM_LibrarySearchStep (benchmark::State& state)
{
    if (gLibraryPanel == nullptr)
    {
        state.SkipWithError ("no library panel");
        return;
    }
    gLibraryPanel->RebuildTree (false);
    gLibraryPanel->m_searchField.setText ("cello", juce::dontSendNotification);
    // Each Search moves on from the position the last one left, so the start is reset here; a pass
    // that ends at 0 or above counts as a hit.
    gLibrarySearchPos = -1;
    int found = 0;
    for (auto _ : state)
    {
        gLibraryPanel->Search();
        found += gLibrarySearchPos >= 0 ? 1 : 0;
    }
    state.counters["hits"] = found;
}
BENCHMARK (BM_LibrarySearchStep)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    TOpenScoreRig* rig = nullptr;
    return RunWithOpenScoreRig (argc, argv, rig, [] {
        // The engine lives on the callback's stack, so gAudioEngine is cleared before it returns.
        CAudioEngine engine;
        gAudioEngine = &engine;
        if (gLibraryPanel != nullptr)
            FillLibrary();
        benchmark::RunSpecifiedBenchmarks();
        SoundMapFixtures::Clear();
        gAudioEngine = nullptr;
    });
}
