#include <benchmark/benchmark.h>
#include "BenchScores.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CHairpin.h"
#include "items/COttava.h"
#include "items/CSlur.h"
#include "score/TEditRequest.h"
#include "score/TLayoutContext.h"
#include "score/TScoreCursor.h"
#include "tasks/CScoreTask.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

// The track-bar passes an edit runs, at the start and the end of a long score: a note entered
// (with its gaps, clocks, accidentals, beams and stems) at measures 10 and 990 of 30 tracks x
// 1,000 measures holding slurs and hairpins; the accidentals of a full measure; hairpin levels
// and the ottava in force near the end. Every edit is undone with the clock paused.
namespace
{
constexpr int kTracks = 30;
constexpr int kBars = 1000;

std::unique_ptr<CScore> MakePassScore()
{
    auto s = MakeQuarterNotesScore (kTracks, kBars);
    for (int t = 0; t < kTracks; ++t)
        for (int b = 0; b < kBars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            auto* slur = static_cast<CBarItem*> (tb->CreateItem (SLUR_OBJ, 0));
            slur->IBarItem (0, 0, 0);
            slur->SetEnd (0, 768, 0);
            auto* hp = static_cast<CBarItem*> (tb->CreateItem (HAIRPIN_OBJ, 480));
            hp->IBarItem (0, 480, 256);
            hp->SetEnd (1, 256, 0);
            if (b % 10 == 0)
            {
                auto* dyn = static_cast<CBarItem*> (tb->CreateItem (DYNAMIC_OBJ, 0));
                dyn->IBarItem (0, 0, 0);
                auto* ott = static_cast<CBarItem*> (tb->CreateItem (OTTAVA_OBJ, 0));
                ott->IBarItem (0, 0, 0);
                ott->SetEnd (2, 512, 0);
            }
        }
    gActiveScore = s.get();
    return s;
}

CScore& PassScore()
{
    static std::unique_ptr<CScore> score = MakePassScore();
    return *score;
}

void EntryPrefs()
{
    gPrefs.m_bAutoRests = 1;
    gPrefs.m_bAutoBeam = 1;
    gPrefs.m_bAutoSpace = 0;
    gPrefs.m_bAdvanceCursor = 0;
}
} // namespace

// An eighth note clicked on the second beat of track 15 (it replaces the quarter there).
static void BM_InsertNote (benchmark::State& state)
{
    CScore& s = PassScore();
    EntryPrefs();
    const int bar = (int) state.range (0);
    for (auto _ : state)
    {
        CScoreTask task;
        task.Begin (&s, "Insert Note");
        task.SaveTrkBar (15, bar);
        task.SaveBar (bar);
        CTrkBar* tb = s.GetTrkBar (15, bar);
        TInsertRecord rec;
        rec.clock = 480;
        rec.slot = 256;
        rec.value = 4;
        rec.sPos = 2;
        rec.pitch = 74;
        rec.stemDir = 0;
        TScoreCursor cursor {};
        TEditRequest entry;
        entry.autoRests = true; // as the entry preferences above
        benchmark::DoNotOptimize (tb->InsertNote (LayoutContextOf (&s, gArtist, {}), &cursor, rec, false, entry));
        state.PauseTiming();
        task.UndoRedo();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_InsertNote)->Arg (10)->Arg (990)->Unit (benchmark::kMicrosecond);

// A measure of 64 thirty-second notes climbing chromatically.
static void BM_RedoAccidentals64 (benchmark::State& state)
{
    CScore& s = PassScore();
    CTrkBar* tb = s.GetTrkBar (3, 500);
    static bool built = false;
    if (! built)
    {
        tb->MarkAllDeleted();
        tb->PackItems();
        for (int i = 0; i < 64; ++i)
        {
            auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, i * 30));
            TInsertRecord rec;
            rec.clock = i * 30;
            rec.slot = i * 16;
            rec.value = 6;
            rec.pitch = 60 + i % 24;
            rec.sPos = (i % 24) * 7 / 12;
            n->IBarItemAt (ChainOf (*tb), rec);
        }
        built = true;
    }
    for (auto _ : state)
        tb->RedoAccidentals();
}
BENCHMARK (BM_RedoAccidentals64)->Unit (benchmark::kMicrosecond);

static void BM_MatchHairpinValues990 (benchmark::State& state)
{
    CScore& s = PassScore();
    CTrkBar* tb = s.GetTrkBar (15, 990);
    CScoreItem* hp = nullptr;
    tb->GetNextItem (hp, HAIRPIN_OBJ);
    for (auto _ : state)
        tb->MatchHairpinValues (static_cast<CHairpin*> (hp));
}
BENCHMARK (BM_MatchHairpinValues990)->Unit (benchmark::kMicrosecond);

static void BM_GetOttavaShift990 (benchmark::State& state)
{
    CScore& s = PassScore();
    CTrkBar* tb = s.GetTrkBar (15, 991);
    CScoreItem* note = nullptr;
    tb->GetNextNote (note, { 0, 0 });
    for (auto _ : state)
        benchmark::DoNotOptimize (tb->GetOttavaShift (static_cast<CBarItem*> (note)));
}
BENCHMARK (BM_GetOttavaShift990)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
