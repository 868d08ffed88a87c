#include <benchmark/benchmark.h>
#include "BenchFonts.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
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
    gDefaultMusicFont = gMusicFont = BenchFont ("FerunelU", 30);
    gTextFont = BenchFont ("Liberation Serif", 10);
    gEngraver.SetDefaults();
    auto s = std::make_unique<CScore>();
    // Two tracks: five systems of seven measures per page.
    s->SetupNewScore (2, 3500, true);
    gActiveScore = gMainScore = gScore = s.get();
    return s;
}
} // namespace

static void BM_DrawAllPages (benchmark::State& state)
{
    auto s = MakeScore();
    const int w = (int) s->PageToScreen (10200.0f), h = (int) s->PageToScreen (13200.0f);
    CImageArtist artist (w, h);
    gArtist = &artist;
    for (auto _ : state)
    {
        for (int p = 0; p < s->GetPageCount(); ++p)
        {
            gClipRect = { 0, 0, w, h };
            s->GetPage (p)->Draw();
        }
    }
    state.counters["pages"] = s->GetPageCount();
    gArtist = &gScreenArtist;
}
BENCHMARK (BM_DrawAllPages)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_RepaintOneSystemAfterEdit (benchmark::State& state)
{
    auto s = MakeScore();
    const int w = (int) s->PageToScreen (10200.0f), h = (int) s->PageToScreen (13200.0f);
    CImageArtist artist (w, h);
    gArtist = &artist;
    CPage* page = s->GetPage (0);
    CLine* line = s->GetLine (1);
    CTrkBar* tb = s->GetTrkBar (0, line->m_firstBar);
    auto* note = static_cast<CBarItem*> (tb->CreateItem (NOTE_OBJ, 0));
    note->IBarItem (0, 0, 0);
    for (auto _ : state)
    {
        // The edit: the note changes its clock; the system is repainted.
        note->SetClock (note->GetClock() == 0 ? 480 : 0, false);
        gPage = page;
        gClipRect = line->GetRect();
        page->Draw();
    }
    gArtist = &gScreenArtist;
}
BENCHMARK (BM_RepaintOneSystemAfterEdit)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
