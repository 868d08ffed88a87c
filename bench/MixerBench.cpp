// The mixer: the rebuild of its strips for 128 tracks, 8 group and 4 effect buses; one meter
// tick of its timer with every meter still and with every meter moving (in a window, so the
// meters' repaints reach a peer); one strip's face painted into an image.
#include "BenchMain.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "audio/CAudioEngine.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "views/CBusComponent.h"
#include "views/CMixerInfo.h"
#include "views/CMixerView.h"

namespace
{
// A 128-track score with its own graph and 8 group buses, and the mixer with its info bar
// rebuilt for it in MIDI mode, shown in a window.
struct TMixerSetUp
{
    CAudioEngine engine;
    CScore score;
    std::unique_ptr<CMixerView> mixer;
    std::unique_ptr<CMixerInfo> info;
    juce::Component window;

    TMixerSetUp()
    {
        gAudioEngine = &engine;
        score.SetupNewScore (ProgramLayoutContext (&score), 128, 4, true);
        score.InitAudioEngine (true);
        for (int g = 0; g < 8; ++g)
            engine.AddGroupBus();
        gActiveScore = gMainScore = &score;
        mixer = std::make_unique<CMixerView>();
        info = std::make_unique<CMixerInfo>();
        mixer->stopTimer(); // the benchmark ticks it
        window.setBounds (0, 0, 1600, 430);
        window.addAndMakeVisible (*mixer);
        window.addAndMakeVisible (*info);
        mixer->setBounds (0, 0, 1320, 430);
        info->setBounds (1320, 0, 280, 430);
        window.addToDesktop (0);
        window.setVisible (true);
        mixer->m_midiMode = true;
        mixer->RebuildStrips();
        info->Refresh();
    }
    ~TMixerSetUp()
    {
        info.reset();
        mixer.reset();
        gActiveScore = gMainScore = nullptr;
    }
};

void BM_RebuildStrips (benchmark::State& state)
{
    TMixerSetUp m;
    for (auto _ : state)
        m.mixer->RebuildStrips();
    state.counters["groupBuses"] = m.engine.CountGroupBuses();
    state.counters["effectBuses"] = m.engine.CountEffectBuses();
}
BENCHMARK (BM_RebuildStrips)->Unit (benchmark::kMillisecond);

void BM_TimerTickIdleMeters (benchmark::State& state)
{
    TMixerSetUp m;
    m.mixer->timerCallback(); // the meters settle
    for (auto _ : state)
        m.mixer->timerCallback();
}
BENCHMARK (BM_TimerTickIdleMeters)->Unit (benchmark::kMicrosecond);

void BM_TimerTickMovingMeters (benchmark::State& state)
{
    TMixerSetUp m;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 128; ++i)
            m.mixer->SetTrackActivity (i, 100 + (int) (state.iterations() % 20));
        state.ResumeTiming();
        m.mixer->timerCallback();
    }
}
BENCHMARK (BM_TimerTickMovingMeters)->Unit (benchmark::kMicrosecond);

void BM_StripPaint (benchmark::State& state)
{
    TMixerSetUp m;
    CBusComponent& strip = *m.mixer->GetTrackStrip (0);
    juce::Image image (juce::Image::RGB, strip.getWidth(), strip.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        strip.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_StripPaint)->Unit (benchmark::kMillisecond);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
