/*
 * Times the work behind two dialogs without showing either. The symbol chooser cases share one
 * function and differ only in the font family they pass. The extraction case lays out its score
 * and makes the parts before the loop, so the clock covers just the writing of the checked ones.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "BenchFonts.h"
#include "BenchMain.h"
#include "BenchScores.h"
#include "app/TEngraverSettings.h"
#include "dialogs/CExtractDlg.h"
#include "dialogs/CPickSymbolDlg.h"

// Opening the symbol chooser (its grid collected from the font) on Bravura and on a CJK font,
// and extracting 20 parts of a 300-measure, 40-track score to files.
namespace
{
void PickSymbolOpen (benchmark::State& state, const char* family)
{
    const TFontInfo font = BenchFont (family, 24);
    // A negative index marks a font that was not found; the case then ends as an error before the
    // loop.
    if (font.index < 0)
    {
        state.SkipWithError ((juce::String (family) + " is not installed").toRawUTF8());
        return;
    }
    size_t codes = 0;
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so each pass includes both.
        CPickSymbolDlg dlg;
        dlg.Setup (font, 0xE050, true);
        codes = dlg.m_pane.m_chars.size();
        benchmark::DoNotOptimize (codes);
    }
    state.counters["codes"] = (double) codes;
}
} // namespace

static void BM_PickSymbolOpenBravura (benchmark::State& state) { PickSymbolOpen (state, "Bravura"); }
BENCHMARK (BM_PickSymbolOpenBravura)->Unit (benchmark::kMillisecond);

static void BM_PickSymbolOpenCJK (benchmark::State& state) { PickSymbolOpen (state, "Noto Sans CJK JP"); }
BENCHMARK (BM_PickSymbolOpenCJK)->Unit (benchmark::kMillisecond);

static void BM_ExtractTwentyParts (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (40, 300);
    s->Renumber (false);
    s->Recalc (ProgramLayoutContext (s.get()));
    s->FormatSystems (ProgramLayoutContext (s.get()), false, false, 0, nullptr);
    s->MakeDefaultParts();
    gActiveScore = gMainScore = s.get();
    std::vector<bool> checked ((size_t) s->GetNumParts(), false);
    // The size bound keeps a score with fewer parts in range: with 12 parts, all 12 are checked.
    for (size_t i = 0; i < checked.size() && i < 20; ++i)
        checked[i] = true;
    // createTempFile only picks an unused name, so the folder must still be created.
    const juce::File folder = juce::File::createTempFile ("parts");
    folder.createDirectory();
    int written = 0;
    for (auto _ : state)
    {
        written = CExtractDlg::WriteParts (*s, folder, CExtractDlg::kDefaultPattern, checked);
        // Deleting the files is kept off the clock.
        state.PauseTiming();
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.kstx"))
            f.deleteFile();
        state.ResumeTiming();
    }
    state.counters["parts"] = written;
    folder.deleteRecursively();
    s->DestroyPartScores();
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_ExtractTwentyParts)->Unit (benchmark::kMillisecond)->Iterations (1);

KESTRUNE_BENCH_GUI_MAIN()
