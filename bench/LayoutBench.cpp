/*
 * Times a full layout of a large score and the respacing of a single bar. Both benchmarks start
 * from MakeBigScore and build the bars' beat charts before FormatSystems. The first repeats both
 * steps on every pass; the second does them once, untimed, and then times only a note change and
 * RespaceBar.
 */
#include <benchmark/benchmark.h>
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "items/CRawNote.h"
#include <cstring>

// A score of 20 tracks x 1000 measures, each track bar holding quarters, eighths and a half
// note, laid out into systems and pages; and the respacing after one note of the last measure
// changes.
namespace
{
void AddNote (CTrkBar* tb, int clock, int slot, int index)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, clock));
    n->IBarItem (0, clock, slot);
    // Clears the item past its header, so it keeps the header and has to come before the setters
    // below, whose values it would otherwise wipe.
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (index);
    n->m_numParts = 1;
    n->SetStemUp (true);
    CHead* h = n->GetHead (0);
    // Clocks 0, 480, 720 and 960 give positions -3, -1, 0 and 1, and so pitches 57, 59, 60 and 61.
    h->sPos = (int8_t) (clock / 240 - 3); // a line of heads around the middle line
    h->pitch = (uint8_t) (60 + h->sPos);
    h->clocks = 240;
}

std::unique_ptr<CScore> MakeBigScore()
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (LayoutContextOf (s.get(), &gScreenArtist, {}), 20, 1000, false);
    for (int t = 0; t < 20; ++t)
        for (int b = 0; b < 1000; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            // Slots run at 256 per 480 clocks, so clock 720 is slot 384. Index 3 is the quarter, 4
            // the eighths and 2 the half note that fills clocks 960 to 1920.
            AddNote (tb, 0, 0, 3);
            AddNote (tb, 480, 256, 4);
            AddNote (tb, 720, 384, 4);
            AddNote (tb, 960, 512, 2);
        }
    return s;
}
} // namespace

static void BM_LayoutLargeScore (benchmark::State& state)
{
    auto s = MakeBigScore();
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    for (auto _ : state)
    {
        for (auto& bar : s->Bars())
            bar.BuildBeatChart (lc, true);
        s->FormatSystems (lc, false, false, 0, nullptr);
        benchmark::DoNotOptimize (s->GetLineCount());
    }
}
BENCHMARK (BM_LayoutLargeScore)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_RespaceAfterLastMeasureEdit (benchmark::State& state)
{
    auto s = MakeBigScore();
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    for (auto& bar : s->Bars())
        bar.BuildBeatChart (lc, true);
    s->FormatSystems (lc, false, false, 0, nullptr);
    CTrkBar* tb = s->GetTrkBar (19, 999);
    for (auto _ : state)
    {
        CScoreItem* it = nullptr;
        tb->GetNextItem (it, NOTE_OBJ);
        auto* n = static_cast<CRawNote*> (it);
        // Switches between quarter and eighth, so each pass hands RespaceBar a bar that has really
        // changed.
        n->SetNoteIndex (n->GetNoteIndex() == 3 ? 4 : 3);
        benchmark::DoNotOptimize (s->RespaceBar (lc, 999));
    }
}
BENCHMARK (BM_RespaceAfterLastMeasureEdit)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
