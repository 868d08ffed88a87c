/*
 * Builds one score for each of two measurements: rebuilding a tempo map, and drawing pages into an
 * off-screen image. Both builders set the default fonts before they create a score, and main
 * starts JUCE before any benchmark runs. Building and laying out happen ahead of the timed loops,
 * which hold just the rebuild or the page drawing.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include "BenchFonts.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CImageArtist.h"
#include "items/CExpression.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

// Text items: rebuilding the tempo map of a score with 50 gradual tempo expressions of 20
// measures each, and drawing every page of a 200-page score with four verses of lyrics.
namespace
{
void SetFonts()
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
}

std::unique_ptr<CScore> MakeTempoScore()
{
    SetFonts();
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, 1000, false);
    TExprPlayback pb;
    pb.Reset();
    for (int i = 0; i < 50; ++i)
    {
        // The item is made by placement new in zeroed stack room that ends with this pass of the
        // loop, so x must not be used after it.
        alignas (8) uint8_t room[128] {};
        auto* x = new (room) CExpression();
        x->IBarItem (0, 0, 0);
        x->Init (1, pb);
        x->Set (CExpression::kBarLevel, true);
        x->m_startTempo = 12000;
        x->m_endTempo = 6000;
        x->m_endBar = 20;
        x->m_endSlot = 0;
        // Expression i starts at bar 20 * i, so the 50 spans follow one another without a gap: the
        // last starts at bar 980 and runs to the end of the 1,000 bars.
        s->GetBar (i * 20)->AddItem (x);
    }
    s->RecalcStartClocks();
    return s;
}

void AddNote (CTrkBar* tb, int clock, int slot)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, clock));
    n->IBarItem (0, clock, slot);
    // Clears what follows the common header. It must come after IBarItem, whose header values it
    // spares, and before the note's own fields are set, which it would wipe.
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (3);
    n->m_numParts = 1;
    n->SetStemUp (true);
    n->GetHead (0)->pitch = 64;
    // As long as the 480-clock step between notes in MakeLyricScore, so a note lasts until the
    // next begins.
    n->GetHead (0)->clocks = 480;
}

std::unique_ptr<CScore> MakeLyricScore()
{
    SetFonts();
    auto s = std::make_unique<CScore>();
    // one track, a page of about seven systems of four measures: 200 pages
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, 5600, false);
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        // The last of the four notes, q = 3, lands at clock 1440 and slot 768.
        for (int q = 0; q < 4; ++q)
            AddNote (tb, 480 * q, 256 * q);
        // Sixteen syllables a bar, four to a verse, at the same clocks and slots as the notes:
        // 89,600 over the 5,600 bars.
        for (int verse = 0; verse < 4; ++verse)
            for (int q = 0; q < 4; ++q)
            {
                alignas (8) uint8_t room[96] {};
                auto* l = new (room) CLyric();
                l->IBarItem (0, 480 * q, 256 * q);
                l->m_verse = (int16_t) verse;
                l->SetText (q % 2 == 0 ? "la" : "lu");
                // Even beats carry the dash, so a verse reads la-lu la-lu in a bar.
                l->Set (CLyric::kIsDash, q % 2 == 0);
                tb->InsertItem (l, false);
            }
    }
    s->Renumber (false);
    s->Recalc (ProgramLayoutContext (s.get()));
    // Done once the items are in; the benchmark reads its page count after this.
    s->FormatSystems (ProgramLayoutContext (s.get()), false, false, 0, nullptr);
    gActiveScore = gMainScore = s.get();
    return s;
}
} // namespace

static void BM_TempoMapWithGradualExpressions (benchmark::State& state)
{
    auto s = MakeTempoScore();
    for (auto _ : state)
        s->BuildTempoMap();
    // Counts 16 bytes to a point: a map of 1,600 bytes would show as 100.
    state.counters["points"] = (double) (s->m_tempoMap.GetSize() / 16);
}
BENCHMARK (BM_TempoMapWithGradualExpressions)->Unit (benchmark::kMillisecond);

static void BM_DrawLyricPages (benchmark::State& state)
{
    auto s = MakeLyricScore();
    // The same size serves the image and the drawing rectangle; the casts drop fractions of a
    // pixel.
    const int w = (int) s->PageToScreen (10200.0f), h = (int) s->PageToScreen (13200.0f);
    CImageArtist artist (w, h);
    const int pages = s->GetPageCount();
    for (auto _ : state)
        for (int p = 0; p < pages; ++p)
            s->GetPage (p)->Draw (MakeDrawContext (artist, *s, { 0, 0, w, h }, TDrawMode::kScreen));
    state.counters["pages"] = pages;
    // The rate is pages times passes over the measured time, then inverted to time per page: 200
    // pages in 1 second give 0.005 seconds.
    state.counters["ms_per_page"] = benchmark::Counter (pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_DrawLyricPages)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    // Declared first, so JUCE stays up until the benchmarks and their shutdown are done.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
