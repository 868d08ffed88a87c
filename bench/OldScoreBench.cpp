// Opening documents of the old Mac and PC editions, as the program opens them (the question
// answered Yes): 64 tracks x 1,000 measures and 32 x 500, four quarter notes a measure in every
// track. Each should take under 2 s, and the large under 4.5 times the small (it holds four
// times the notes).
#include <benchmark/benchmark.h>
#include <map>
#include "../tests/support/OldScoreBuilders.h"
#include "../tests/support/XErrorTolerance.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TFontInfo.h"
#include "drawing/CArtist.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

namespace
{
// Written once per edition and size; removed at the end of the run.
std::map<std::pair<int, int>, juce::File>& Files()
{
    static std::map<std::pair<int, int>, juce::File> files;
    return files;
}

juce::File DocumentFile (bool mac, int tracks, int measures)
{
    auto& file = Files()[{ (mac ? 1 : -1) * tracks, measures }];
    if (file == juce::File())
    {
        file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile (juce::String ("OldScoreBench-") + (mac ? "mac-" : "pc-") + juce::String (tracks) + "x"
                                  + juce::String (measures) + ".kst");
        const oldfiles::TBytes bytes = mac ? oldfiles::BuildSizedMac (tracks, measures).file
                                           : oldfiles::BuildSizedPc (tracks, measures).file;
        file.replaceWithData (bytes.b.data(), bytes.b.size());
    }
    return file;
}

int CountNotes (CScore& s)
{
    int notes = 0;
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s.GetTrkBar (t, b)->GetNextItem (it, NOTE_OBJ);)
                ++notes;
    return notes;
}

void OpenOld (benchmark::State& state, bool mac)
{
    const int tracks = (int) state.range (0), measures = (int) state.range (1);
    const juce::File file = DocumentFile (mac, tracks, measures);
    CScopedModalScript yes ([] (const TModalRequest& r) { return TModalAnswer { r.Button (1), {} }; });
    int notes = 0;
    for (auto _ : state)
    {
        auto s = std::make_unique<CScore>();
        if (const int code = s->Open (file, &gScreenArtist, {}))
        {
            state.SkipWithError (("the document did not open: " + std::to_string (code)).c_str());
            break;
        }
        state.PauseTiming();
        notes = CountNotes (*s);
        s.reset();
        state.ResumeTiming();
    }
    // a document whose notes did not all arrive measures nothing worth having
    if (notes != tracks * measures * 4)
        state.SkipWithError (("notes read: " + std::to_string (notes)).c_str());
    state.counters["notes"] = notes;
    state.counters["MB"] = (double) file.getSize() / 1.0e6;
}

void BM_OpenOldMac (benchmark::State& state) { OpenOld (state, true); }
void BM_OpenOldPc (benchmark::State& state) { OpenOld (state, false); }
} // namespace

BENCHMARK (BM_OpenOldMac)->Args ({ 32, 500 })->Args ({ 64, 1000 })->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_OpenOldPc)->Args ({ 32, 500 })->Args ({ 64, 1000 })->Unit (benchmark::kMillisecond)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ToleranceForXErrors();
    // the font table the documents' font indexes are read against, as the program starts with
    gFontNames = juce::StringArray ({ "Arial", "Bravura", "FerunelU", "Ferunel GrooveU", "Times New Roman" });
    gDefaultTextFont = TFontInfo { 4, 10, 0, 0 };
    gDefaultMusicFont = TFontInfo { 2, 18, 0, 0 };
    gBravuraFont = TFontInfo { 1, 17, 0, 0 };
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [key, file] : Files())
        file.deleteFile();
    return 0;
}
