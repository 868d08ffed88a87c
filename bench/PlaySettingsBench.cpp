#include <benchmark/benchmark.h>
#include <cstring>
#include "BenchScores.h"
#include "items/CSymbol.h"
#include "playback/CMidi.h"
#include "playback/CNoteOffTimer.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

// The cursor's chase of playback switches and the solo and mute decision, as moving the cursor
// and pressing a solo button do them.
namespace
{
// Counts what a cursor move sends instead of sending it.
class CCountingHub : public CMidi
{
public:
    bool SendMessage (int, int, const juce::MidiMessage&) override
    {
        ++count;
        return true;
    }
    int64_t count = 0;
};

void SetCurrentChase (benchmark::State& state)
{
    const int bars = (int) state.range (0);
    auto s = MakeQuarterNotesScore (1, bars);
    for (int b = 0; b < bars; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        auto* sym = static_cast<CSymbol*> (tb->CreateItem (SYMBOL_OBJ, 0));
        sym->IBarItem (0, 0, 0);
        std::memset (&sym->m_playback, 0, sizeof sym->m_playback);
        sym->m_playback.keySwitch0 = (int8_t) (24 + b % 12);
    }
    CCountingHub hub;
    for (auto _ : state)
    {
        s->SetCurrent (0, 0, bars - 1, -1);
        CNoteOffTimer::Get().Flush();
    }
    state.counters["messages"] = benchmark::Counter ((double) hub.count, benchmark::Counter::kAvgIterations);
    gCurMidi = &gMidi;
}
BENCHMARK (SetCurrentChase)->Arg (125)->Arg (250)->Arg (500);

void ApplySoloMute (benchmark::State& state)
{
    auto s = MakeQuarterNotesScore (128, 1);
    s->GetTrack (77)->SetSolo (3, true);
    s->GetTrack (12)->SetMute (-1, true);
    for (auto _ : state)
        s->ApplySoloMute();
}
BENCHMARK (ApplySoloMute);
} // namespace

BENCHMARK_MAIN();
