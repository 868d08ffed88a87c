#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "commands/CurrentRecords.h"
#include "../tests/support/XErrorTolerance.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "dialogs/CFontDlg.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/TToolState.h"
#include "playback/CQueue.h"
#include "views/CMainView.h"
#include "views/ContentComp.h"

// The tool panel over a one-track score of 600 measures: a palette click up to its repainted
// box on the Symbols page (all palettes open), a played note from the MIDI queue to the note entered by
// step input, and the opening of "Choose Font" (built and filled, not run).
namespace
{
struct TToolPanelRig
{
    std::unique_ptr<CScore> score = MakeQuarterNotesScore (1, 600);
    juce::ApplicationCommandManager manager;
    ContentComp content { nullptr };

    TToolPanelRig()
    {
        if (gFontNames.isEmpty())
            LoadFontNames (gFontNames);
        gActiveScore = gMainScore = score.get();
        SetupKeyMappings (manager, content);
        View().setSize (1280, 720);
        View().SetScore (score.get());
    }
    ~TToolPanelRig()
    {
        View().SetScore (nullptr);
        content.setApplicationCommandManagerToWatch (nullptr);
        gCommandManager = nullptr;
        gActiveScore = gMainScore = nullptr;
    }
    CMainView& View() { return *content.GetMainView(); }
};

TToolPanelRig* gToolRig = nullptr;

void BM_PaletteClickToRepaintedSymbolsPage (benchmark::State& state)
{
    if (gToolPanel == nullptr)
    {
        state.SkipWithError ("no tool panel");
        return;
    }
    CSymbolPanel& symbols = gToolPanel->GetSymbolPanel();
    symbols.setSize (280, 3000); // every palette open and in view
    CNoteTools* notes = symbols.GetNoteTools();
    // a click repaints the clicked palette's box; the other palettes stay as they are
    juce::Image image (juce::Image::ARGB, notes->getWidth(), notes->getHeight(), true);
    int cell = 4;
    for (auto _ : state)
    {
        notes->SelectCell (cell);
        cell = cell == 4 ? 5 : 4;
        juce::Graphics g (image);
        notes->paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_PaletteClickToRepaintedSymbolsPage)->Unit (benchmark::kMillisecond);

void BM_PlayedNoteToEnteredNote (benchmark::State& state)
{
    if (gToolPanel == nullptr)
    {
        state.SkipWithError ("no tool panel");
        return;
    }
    SelectTool (0);
    gToolPanel->GetSymbolPanel().GetNoteTools()->SelectCell (5); // sixteenths: many fit
    if (gFlags[kFlagStepInput] == 0)
        gToolPanel->ToggleStepInput();
    int bar = 300;
    gActiveScore->SetCurrent (0, 0, bar, 0);
    int entered = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (++entered % 16 == 0)
            gActiveScore->SetCurrent (0, 0, ++bar, 0);
        gCurMidiQueue->Put (juce::MidiMessage::noteOn (1, 60 + entered % 12, (juce::uint8) 90));
        gCurMidiQueue->Put (juce::MidiMessage::noteOff (1, 60 + entered % 12, (juce::uint8) 64));
        state.ResumeTiming();
        gToolPanel->OnTimer();
    }
    gToolPanel->ToggleStepInput();
}
BENCHMARK (BM_PlayedNoteToEnteredNote)->Unit (benchmark::kMillisecond)->Iterations (200);

void BM_ChooseFontOpening (benchmark::State& state)
{
    TFontInfo font = gDefaultTextFont;
    font.size = 12;
    for (auto _ : state)
    {
        CFontDlg dlg;
        dlg.BuildControls (font);
        benchmark::DoNotOptimize (dlg.m_fontList.getNumRows());
    }
}
BENCHMARK (BM_ChooseFontOpening)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ToleranceForXErrors();
    benchmark::Initialize (&argc, argv);
    {
        TToolPanelRig rig;
        gToolRig = &rig;
        benchmark::RunSpecifiedBenchmarks();
        gToolRig = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
