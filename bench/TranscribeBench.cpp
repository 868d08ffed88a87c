#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "items/CRawNote.h"
#include "items/CTranscriber.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"

// Notating a recorded piano track: played notes slightly off the grid, a held bass under a
// melody of eighths with a few triplets, as recording leaves them.
namespace
{
void Play (CTrkBar* tb, int clock, int pitch, int clocks, int offset)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, clock, true));
    n->IBarItem (0, clock, clock * 1024 / 1920);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (3);
    n->m_numParts = 1;
    CHead* h = n->GetHead (0);
    h->pitch = (uint8_t) pitch;
    h->sPos = (int8_t) ((pitch - 71) / 2);
    h->clocks = (uint16_t) clocks;
    h->offsetTime = (int16_t) offset;
    h->onVelocity = 80;
}

std::unique_ptr<CScore> MakeRecording (int bars)
{
    gEngraver.SetDefaults();
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (1, bars, false);
    for (int b = 0; b < bars; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        gTrkBar = tb;
        tb->MarkAllDeleted();
        tb->PackItems();
        Play (tb, 0, 48 + b % 5, 1890, 7);
        if (b % 4 == 3)
            for (int k = 0; k < 3; ++k)
                Play (tb, k * 160, 72 + k, 150, (k * 13) % 9 - 4);
        for (int c = b % 4 == 3 ? 480 : 0; c < 1920; c += 240)
            Play (tb, c, 72 + (c / 240 + b) % 8, 200, (c / 240 * 17) % 23 - 11);
    }
    return s;
}
} // namespace

static void BM_NotateRecordedTrack (benchmark::State& state)
{
    const int bars = (int) state.range (0);
    gPrefs.m_bRecTuplets = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto s = MakeRecording (bars);
        gTranscriber.Init (s.get(), 120, true, true, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize (gTranscriber.Notate (0, 0, bars - 1, 0, 0, 0));
    }
    state.SetItemsProcessed (state.iterations() * bars);
}
BENCHMARK (BM_NotateRecordedTrack)->Arg (50)->Arg (200)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
