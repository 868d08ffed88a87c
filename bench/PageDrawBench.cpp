#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "BenchFonts.h"
#include "BenchMain.h"
#include "BenchPages.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

// Engraved pages: every page of a 100-page score drawn into page images, and the repaint of
// one system after a one-note edit.
namespace
{
std::unique_ptr<CScore> MakeScore()
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    auto s = std::make_unique<CScore>();
    // Two tracks: five systems of seven measures per page.
    s->SetupNewScore (ProgramLayoutContext (s.get()), 2, 3500, true);
    gActiveScore = gMainScore = s.get();
    return s;
}
} // namespace

static void BM_DrawAllPages (benchmark::State& state)
{
    auto s = MakeScore();
    BenchPageArtist artist (*s);
    for (auto _ : state)
        artist.DrawPages (s->GetPageCount());
    state.counters["pages"] = s->GetPageCount();
}
BENCHMARK (BM_DrawAllPages)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_RepaintOneSystemAfterEdit (benchmark::State& state)
{
    auto s = MakeScore();
    BenchPageArtist artist (*s);
    CPage* page = s->GetPage (0);
    CLine* line = s->GetLine (1);
    CTrkBar* tb = s->GetTrkBar (0, line->m_firstBar);
    auto* note = static_cast<CBarItem*> (tb->CreateItem (NOTE_OBJ, 0));
    note->IBarItem (0, 0, 0);
    for (auto _ : state)
    {
        // The edit: the note changes its clock; the system is repainted.
        note->SetClock (note->GetClock() == 0 ? 480 : 0, false);
        page->Draw (MakeDrawContext (gScreenArtist, *s, line->GetRect(), TDrawMode::kScreen));
    }
}
BENCHMARK (BM_RepaintOneSystemAfterEdit)->Unit (benchmark::kMicrosecond);

KESTRUNE_BENCH_GUI_MAIN()
