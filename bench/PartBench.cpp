/*
 * Builds large multi-track scores in memory and times two uses of their parts: showing one inside
 * the program and writing them all to disk. MakeScore fills the measures through AddNote, then
 * lays the score out and creates the default parts, which both benchmarks rely on. Each timed step
 * is followed by an untimed one that undoes its effect, so later iterations meet the same starting
 * conditions.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "dialogs/CExtractDlg.h"
#include "items/CRawNote.h"
#include "score/CExtractor.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

// Showing a two-track part of a 60-track, 600-measure score (extraction and layout), and
// writing every part of a 10-part score to files.
namespace
{
void AddNote (CTrkBar* tb, int clock, int slot, int sPos)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, clock));
    n->IBarItem (0, clock, slot);
    // Clears everything behind the item header, which IBarItem has just filled. The note's own
    // fields must therefore be set after this line, or they would be wiped.
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (3);
    n->m_numParts = 1;
    n->SetStemUp (sPos < 0);
    CHead* h = n->GetHead (0);
    h->sPos = (int8_t) sPos;
    h->pitch = (uint8_t) (64 + sPos);
    h->clocks = 480;
}

std::unique_ptr<CScore> MakeScore (int tracks, int bars)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), tracks, bars, false);
    for (int t = 0; t < tracks; ++t)
        for (int b = 0; b < bars; ++b)
            if (b % 8 < 6) // leave runs of empty measures for multi-measure rests
                for (int q = 0; q < 4; ++q)
                    AddNote (s->GetTrkBar (t, b), 480 * q, 256 * q, (t + b + q) % 7 - 3);
    s->Renumber (false);
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    for (auto& bar : s->Bars())
        bar.BuildBeatChart (lc, true);
    s->Recalc (lc);
    s->FormatSystems (lc, false, false, 0, nullptr);
    s->MakeDefaultParts();
    return s;
}
} // namespace

static void BM_ShowTwoTrackPart (benchmark::State& state)
{
    auto s = MakeScore (60, 600);
    TPartInfo pair = *s->GetPart (10);
    pair.m_numTracks = 2;
    // The second entry starts as a copy of the first to take over its settings, then only its
    // track id is changed to that of track 11.
    pair.m_tracks[1] = pair.m_tracks[0];
    pair.m_tracks[1].trackId = s->GetTrack (11)->m_uniqueId;
    s->AddPart (pair, -1);
    const int part = s->GetNumParts() - 1;
    gActiveScore = gMainScore = s.get();
    for (auto _ : state)
    {
        s->ShowPart (LayoutContextOf (s.get(), &gScreenArtist, {}), part, false);
        benchmark::DoNotOptimize (s->GetPart (part)->m_pScore);
        state.PauseTiming();
        // Passing -1 instead of a part index, with the clock stopped, leaves the next timed call
        // with the part to show again.
        s->ShowPart (LayoutContextOf (s.get(), &gScreenArtist, {}), -1, false);
        state.ResumeTiming();
    }
    state.counters["FormatSystems"] = gExtractor.m_formatSystemsCalls;
    // Done while s is still alive, because the part scores are reached through it.
    s->DestroyPartScores();
}
BENCHMARK (BM_ShowTwoTrackPart)->Unit (benchmark::kMillisecond)->Iterations (5);

static void BM_WriteTenParts (benchmark::State& state)
{
    auto s = MakeScore (10, 200);
    gActiveScore = gMainScore = s.get();
    // createTempFile only picks an unused name and creates nothing, so a directory can be made
    // under it.
    const juce::File folder = juce::File::createTempFile ("parts");
    folder.createDirectory();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (CExtractDlg::WriteParts (*s, folder, CExtractDlg::kDefaultPattern, {}));
        // an existing file would be asked about
        state.PauseTiming();
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.kstx"))
            f.deleteFile();
        state.ResumeTiming();
    }
    folder.deleteRecursively();
}
BENCHMARK (BM_WriteTenParts)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
