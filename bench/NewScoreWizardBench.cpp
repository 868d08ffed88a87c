#include <benchmark/benchmark.h>
#include <cstdlib>
#include "BenchMain.h"
#include "ProgramTool.h"
#include "TemplateScores.h"
#include "app/Flags.h"
#include "commands/CDocManager.h"
#include "dialogs/CNewScoreDlg.h"

// The new-score wizard: its live settings on the orchestral template (one click on each meter
// preset in turn, the preview recalculated each time) and the scan of a template folder of
// 200 templates in 20 folders. Templates are written into a private home.
namespace
{
juce::File BenchHome()
{
    static const juce::File home = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrune-wizard-bench");
        f.deleteRecursively();
        f.createDirectory();
        setenv ("KESTRUNE_HOME", f.getFullPathName().toRawUTF8(), 1);
        MusicXmlTool::SetUp();
        MusicXmlTool::SilenceProgress();
        return f;
    }();
    return home;
}

// The meter chooser's selection, as a click on a preset cell leaves it.
void SetMeterChoice (CNewScoreDlg& dlg, int preset) { dlg.m_meterBtns.m_selection = preset; }

void WriteTemplate (const juce::File& file, CScore& score)
{
    file.getParentDirectory().createDirectory();
    score.SaveDocument (file.getFullPathName());
}
} // namespace

static void BM_MeterPresetClicks (benchmark::State& state)
{
    BenchHome();
    const juce::File templates = CNewScoreDlg::GetTemplatesFolder();
    templates.deleteRecursively();
    WriteTemplate (templates.getChildFile ("Basic/Orchestra.kstx"), *TemplateScores::Orchestra());
    {
        CNewScoreDlg dlg;
        dlg.CreateControls(); // opens the orchestra as the preview
        if (gDocManager.GetPreviewScore() == nullptr)
        {
            state.SkipWithError ("the template did not open");
            return;
        }
        int preset = 0;
        for (auto _ : state)
        {
            SetMeterChoice (dlg, preset);
            dlg.ApplyPreviewSettings();
            preset = (preset + 1) % 11;
        }
        gDocManager.ClosePreview();
    }
    state.SetLabel ("one click, orchestra of 14 tracks x 32 measures");
}
BENCHMARK (BM_MeterPresetClicks)->Unit (benchmark::kMillisecond)->Iterations (33);

static void BM_ScanTemplates (benchmark::State& state)
{
    BenchHome();
    const juce::File templates = CNewScoreDlg::GetTemplatesFolder();
    templates.deleteRecursively();
    auto piano = TemplateScores::Piano();
    for (int f = 0; f < 20; ++f)
        for (int t = 0; t < 10; ++t)
            WriteTemplate (templates.getChildFile ("Folder " + juce::String (f)).getChildFile ("Template " + juce::String (t) + ".kstx"), *piano);
    CNewScoreDlg dlg;
    for (auto _ : state)
    {
        dlg.ScanTemplates();
        benchmark::DoNotOptimize (dlg.m_tree.get());
    }
    state.SetLabel ("200 templates in 20 folders");
}
BENCHMARK (BM_ScanTemplates)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
