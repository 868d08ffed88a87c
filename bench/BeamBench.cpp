/*
 * Times automatic beaming and the drawing of beams on scores built in memory. MakeScore fills the
 * measures through AddNote, BeamAll runs a fresh CAutoBeam over each measure of each track, and
 * PackAll then calls PackItems on the same measures. The rebuilding case needs BeamAll first,
 * because it looks up a beam that is already there. The drawing case lays the score out before
 * beaming it, and sets the global score pointers and music font before it draws.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "drawing/CArtist.h"
#include "drawing/CImageArtist.h"
#include "items/CAutoBeam.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

// Re-beaming every stream of a 30-track score of mixed eighths and sixteenths by the meter,
// rebuilding one beam after one of its notes changed, and drawing a page of dense beams.
namespace
{
// Sets up the header first, then clears the bytes behind it, so fields not set below start at
// zero. The clearing must stay ahead of the setters or it would wipe their values.
void AddNote (CTrkBar* tb, int clock, int index, int sPos)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (NOTE_OBJ, clock, true));
    // The horizontal slot is proportional to the time, 1024 slots to a bar of 1920 clocks: clock
    // 960 lands on slot 512.
    n->IBarItem (0, clock, clock * 1024 / 1920);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (index);
    n->m_numParts = 1;
    n->SetStemUp (sPos < 0);
    CHead* h = n->GetHead (0);
    h->sPos = (int8_t) sPos;
    h->pitch = (uint8_t) (60 + sPos);
    h->clocks = (uint16_t) (index == 4 ? 240 : 120);
}

// Four eighths, then eight sixteenths in every measure.
std::unique_ptr<CScore> MakeScore (int tracks, int bars)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), tracks, bars, false);
    for (int t = 0; t < tracks; ++t)
        for (int b = 0; b < bars; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            // The offsets vary the beam shapes from bar to bar and track to track. In bar 0 the
            // eighths sit at -3, -2, -1 and 0; in track 0 the sixteenths start at 4, then climb
            // from -4 to 2.
            for (int c = 0; c < 960; c += 240)
                AddNote (tb, c, 4, (c / 240 + b) % 7 - 3);
            for (int c = 960; c < 1920; c += 120)
                AddNote (tb, c, 5, (c / 120 + t) % 9 - 4);
        }
    return s;
}

void BeamAll (CScore& s)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            CAutoBeam beamer;
            beamer.Init (LayoutContextOf (&s, &gScreenArtist, {}), tb, true, 0, false);
            beamer.BeamVoice (t, TItemSV { 0, 0 }, 0, 0x7fff);
        }
}

void PackAll (CScore& s)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
        for (int b = 0; b < s.GetNumBars(); ++b)
            s.GetTrkBar (t, b)->PackItems();
}
} // namespace

static void BM_BeamVoiceWholeScore (benchmark::State& state)
{
    const int bars = (int) state.range (0);
    auto s = MakeScore (30, bars);
    for (auto _ : state)
    {
        BeamAll (*s);
        // Packing is kept out of the timing but still done after each pass. From the second pass
        // on, BeamAll works on measures that already have beams.
        state.PauseTiming();
        PackAll (*s);
        state.ResumeTiming();
    }
    state.counters["bars"] = bars;
}
BENCHMARK (BM_BeamVoiceWholeScore)->Arg (250)->Arg (500)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_RebuildOneBeam (benchmark::State& state)
{
    auto s = MakeScore (30, 500);
    BeamAll (*s);
    PackAll (*s);
    CTrkBar* tb = s->GetTrkBar (15, 250);
    CScoreItem* p = nullptr;
    tb->GetNextItem (p, BEAM_OBJ);
    CScoreItem* note = nullptr;
    tb->GetNextItem (note, NOTE_OBJ);
    auto* first = static_cast<CRawNote*> (note);
    // Index 4 becomes 5 on the first pass, then 4 again, so each pass really changes the note's
    // value.
    int flip = 0;
    for (auto _ : state)
    {
        // one note changes value, then its beam is rebuilt and re-placed
        first->SetNoteIndex ((flip++ & 1) != 0 ? 4 : 5);
        CAutoBeam beamer;
        beamer.Init (LayoutContextOf (s.get(), &gScreenArtist, {}), tb, true, 0, false);
        CScoreItem* beam = nullptr;
        tb->GetNextItem (beam, BEAM_OBJ);
        benchmark::DoNotOptimize (beamer.RebuildBeam (static_cast<CBeam*> (beam), 1));
    }
}
BENCHMARK (BM_RebuildOneBeam)->Unit (benchmark::kMicrosecond);

static void BM_DrawPageOfDenseBeams (benchmark::State& state)
{
    auto s = MakeScore (4, 40);
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    for (auto& bar : s->Bars())
        bar.BuildBeatChart (lc, true);
    s->Recalc (lc);
    s->FormatSystems (lc, false, false, 0, nullptr);
    BeamAll (*s);
    gActiveScore = gMainScore = s.get();
    if (gFontNames.isEmpty())
        LoadFontNames (gFontNames);
    TFontInfo music {};
    music.index = (int16_t) FindFontIndex (gFontNames, "FerunelU", false);
    music.size = 30;
    gDefaultMusicFont = music;
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    // Created once outside the loop, so the timing covers drawing and not the allocation of the
    // picture.
    CImageArtist artist (w, h);
    for (auto _ : state)
    {
        s->GetPage (0)->Draw (MakeDrawContext (artist, *s, { 0, 0, w, h }, TDrawMode::kScreen));
    }
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_DrawPageOfDenseBeams)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
