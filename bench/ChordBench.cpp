/*
 * Measures drawing a laid-out score full of chord frames, and refetching the shapes of frames
 * against the global chord library. Shape derives a frame from a running number, so the score, the
 * library and the transposed frames all come from one series. FillLibrary replaces whatever
 * gGuitarLib held, and the transposing case leaves it empty.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "BenchFonts.h"
#include "BenchMain.h"
#include "BenchPages.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

// Chord symbols: drawing 200 symbols with diagrams (each draw lays its name out; the pages
// that hold them, usually one),
// and transposing 2,000 frames, each fetching its shape from a chord library of 2,000 or
// 8,000 chords.
namespace
{
constexpr int kFramesPerBar = 8;
constexpr int kPageFrames = 200;

void SetFonts()
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
}

// Number 500 gives root 8, type 1 and start fret 1. Root and type repeat after 480 numbers, when
// the start fret moves on, so the combination first repeats at 8160 and a library of 8000 holds no
// duplicates.
void Shape (CGuitarFrame& f, int i)
{
    f.SetDefaults();
    f.root = (uint8_t) (i % 12);
    f.bass = f.root;
    f.type = (uint8_t) ((i / 12) % 40);
    f.startFret = (uint8_t) ((i / 480) % 17);
    const int frets[] = { -1, 3, 2, 0, 1, 0 };
    // Rotates the pattern by i: number 1 starts at 3 and ends with -1.
    for (int s = 0; s < 6; ++s)
        f.fretPos[s] = (int8_t) frets[(s + i) % 6];
}

// One track with 200 symbols in its first 25 measures, each with its diagram.
std::unique_ptr<CScore> MakeChordScore()
{
    SetFonts();
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, 64, false);
    gActiveScore = gMainScore = s.get();
    int made = 0;
    for (int b = 0; b < kPageFrames / kFramesPerBar; ++b)
        for (int k = 0; k < kFramesPerBar; ++k, ++made)
        {
            const int clock = k * 240;
            auto* f = static_cast<CGuitarFrame*> (s->GetTrkBar (0, b)->CreateItem (GUITARFRAME_OBJ, clock, true));
            f->IBarItem (0, clock, k * 128);
            Shape (*f, made);
            f->alwaysShow = 1;
        }
    s->Renumber (false);
    s->Recalc (ProgramLayoutContext (s.get()));
    s->FormatSystems (ProgramLayoutContext (s.get()), false, false, 0, nullptr);
    return s;
}

void FillLibrary (int count)
{
    while (gGuitarLib.GetCount() > 0)
        gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
    CGuitarFrame f;
    for (int i = 0; i < count; ++i)
    {
        Shape (f, i);
        gGuitarLib.AddFrame (f);
    }
}
} // namespace

static void BM_Draw200ChordSymbols (benchmark::State& state)
{
    auto s = MakeChordScore();
    BenchPageArtist artist (*s);
    // The last bar with symbols has index 24, and its page index plus one is the number of pages
    // to draw.
    const int pages = s->GetPageOfBar (kPageFrames / kFramesPerBar - 1) + 1;
    for (auto _ : state)
        artist.DrawPages (pages);
    state.counters["pages"] = pages;
}
BENCHMARK (BM_Draw200ChordSymbols)->Unit (benchmark::kMillisecond);

static void BM_TransposeFramesAgainstLibrary (benchmark::State& state)
{
    const int librarySize = (int) state.range (0);
    FillLibrary (librarySize);
    std::vector<CGuitarFrame> frames (2000);
    // Steps of seven spread the frames through the series instead of following the library's
    // order.
    for (int i = 0; i < (int) frames.size(); ++i)
        Shape (frames[(size_t) i], i * 7);
    for (auto _ : state)
        for (auto& f : frames)
            f.RefetchShape (f.root + 2, f.bass + 2);
    state.counters["library"] = gGuitarLib.GetCount();
    // The rate flag multiplies by the iterations and divides by the time, and the inversion turns
    // that into seconds per frame: a pass of 10 ms gives 5 microseconds.
    state.counters["time_per_frame"] = benchmark::Counter ((double) frames.size(),
                                                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    FillLibrary (0);
}
BENCHMARK (BM_TransposeFramesAgainstLibrary)->Arg (2000)->Arg (8000)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
