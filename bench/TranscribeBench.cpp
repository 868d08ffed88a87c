/*
 * Times the notation of synthetic recordings and the drawing of a score full of spanners. Play
 * writes one raw note, MakeRecorded empties each measure and lets a callback fill it, and the two
 * notation benchmarks build a new recording with the clock paused, pass it to gTranscriber.Init
 * and then time Notate over a range of measures. For the drawing, MakeSpannerScore enters notes,
 * formats the score and then adds ties, slurs and tuplets at the slots the notes were given. The
 * pitches and timing offsets come from fixed formulas, so every run gets the same music. The
 * active and main score globals are set while the spanner score is built and cleared after it is
 * drawn.
 */
#include <benchmark/benchmark.h>
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include <memory>
#include <vector>
#include "BenchFonts.h"
#include "BenchMain.h"
#include "BenchPages.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTranscriber.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// Notating a recorded piano track: played notes slightly off the grid, a held bass under a
// melody of eighths with a few triplets, as recording leaves them; 20,000 played notes with
// one measure of 500 on a fine grid; and drawing a page of ties, slurs and tuplet brackets.
namespace
{
void Play (CTrkBar* tb, int clock, int pitch, int clocks, int offset)
{
    auto* n = static_cast<CRawNote*> (tb->CreateItem (RAWNOTE_OBJ, clock, true));
    // The slot is the clock scaled from 1920 to 1024 a measure: clock 480 gives slot 256, clock
    // 160 gives 85.
    n->IBarItem (0, clock, clock * 1024 / 1920);
    std::memset (n->Bytes() + kBarItemHeaderSize, 0, (size_t) (n->GetLength() - kBarItemHeaderSize));
    n->SetNoteIndex (3);
    n->m_numParts = 1;
    CHead* h = n->GetHead (0);
    h->pitch = (uint8_t) pitch;
    // A rough position at two semitones a step, rounded toward zero: pitch 71 and 72 both give 0,
    // 48 gives -11.
    h->sPos = (int8_t) ((pitch - 71) / 2);
    h->clocks = (uint16_t) clocks;
    h->offsetTime = (int16_t) offset;
    h->onVelocity = 80;
}

// A one-track score of empty measures; play (track bar, measure) fills each.
template <typename PlayBar>
std::unique_ptr<CScore> MakeRecorded (int bars, PlayBar play)
{
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, bars, false);
    for (int b = 0; b < bars; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        // Marking and packing drop what the set-up put in the measure, so that it holds the played
        // notes alone.
        tb->MarkAllDeleted();
        tb->PackItems();
        play (tb, b);
    }
    return s;
}

std::unique_ptr<CScore> MakeRecording (int bars)
{
    return MakeRecorded (bars, [] (CTrkBar* tb, int b) {
        // A bass note held for 1890 of the measure's 1920 clocks, so it sounds under all the
        // melody and ends just short of the bar line.
        Play (tb, 0, 48 + b % 5, 1890, 7);
        // Every fourth measure opens with three notes 160 clocks apart, a triplet filling the
        // first beat, with offsets -4, 0 and 4.
        if (b % 4 == 3)
            for (int k = 0; k < 3; ++k)
                Play (tb, k * 160, 72 + k, 150, (k * 13) % 9 - 4);
        // The eighths start at clock 480 when a triplet holds the first beat, which leaves six of
        // them instead of eight. Their offsets run -11, 6, 0, -6, 11, 5, -1, -7 over a full
        // measure.
        for (int c = b % 4 == 3 ? 480 : 0; c < 1920; c += 240)
            Play (tb, c, 72 + (c / 240 + b) % 8, 200, (c / 240 * 17) % 23 - 11);
    });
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
        // A grid of 120 clocks is a sixteenth, at 480 clocks to the quarter.
        gTranscriber.Init (LayoutContextOf (s.get(), &gScreenArtist, {}), 120, true, true, true);
        state.ResumeTiming();
        benchmark::DoNotOptimize (gTranscriber.Notate (0, 0, bars - 1, 0, 0, 0));
    }
    // Items are measures here, so the reported rate is measures per second and the two sizes can
    // be compared.
    state.SetItemsProcessed (state.iterations() * bars);
}
BENCHMARK (BM_NotateRecordedTrack)->Arg (50)->Arg (200)->Unit (benchmark::kMillisecond)->Iterations (3);

namespace
{
// Must stay below the number of measures MakeDenseRecording makes, or no measure would be dense.
constexpr int kDenseBar = 600;       // the measure of 500 notes
constexpr int kTotalNotes = 20000;

// 16 sixteenths a measure, and one measure of 500 notes close together: 20,000 in all.
std::unique_ptr<CScore> MakeDenseRecording()
{
    // The division rounds down: 19,500 / 16 gives 1,218 plain measures, and the dense one makes
    // 1,219. That is 19,488 + 500 = 19,988 notes.
    return MakeRecorded ((kTotalNotes - 500) / 16 + 1, [] (CTrkBar* tb, int b) {
        if (b == kDenseBar)
            for (int k = 0; k < 500; ++k)
                Play (tb, k * 1920 / 500, 60 + (k * 7) % 24, 30, (k * 5) % 7 - 3);
        else
            for (int c = 0; c < 1920; c += 120)
                Play (tb, c, 64 + (c / 120 + b) % 12, 100, (c / 120 * 11) % 13 - 6);
    });
}
} // namespace

// The whole track, then the dense measure alone (the measure's passes are quadratic in its
// notes): both on a 30-clock grid.
static void BM_NotateTwentyThousandNotes (benchmark::State& state)
{
    const bool denseOnly = state.range (0) != 0;
    gPrefs.m_bRecTuplets = 1;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto s = MakeDenseRecording();
        gTranscriber.Init (LayoutContextOf (s.get(), &gScreenArtist, {}), 30, true, true, true);
        // Notate takes its last measure inclusively, hence the count less one; the dense run
        // starts and ends on the same measure.
        const int from = denseOnly ? kDenseBar : 0, to = denseOnly ? kDenseBar : s->GetNumBars() - 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize (gTranscriber.Notate (0, from, to, 0, 0, 0));
        state.PauseTiming();
        // Frees the large score while the clock is paused, so that its destruction is not counted.
        s.reset();
        state.ResumeTiming();
    }
    state.counters["dense_bar_only"] = denseOnly ? 1 : 0;
}
BENCHMARK (BM_NotateTwentyThousandNotes)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (1);

namespace
{
CNote* AddNote (CTrkBar* tb, int clock, int value, int sPos, bool triplet)
{
    auto* note = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock, true));
    TInsertRecord rec;
    rec.clock = clock;
    rec.value = value;
    rec.sPos = sPos;
    note->IBarItemAt (ChainOf (*tb), rec);
    if (triplet)
    {
        // Three in the time of two: a 240-clock eighth shrinks to 160, the spacing
        // MakeSpannerScore gives these notes.
        note->m_tupletTop = 3;
        note->m_tupletBot = 2;
        note->SetValueFlag (CRawHead::kTuplet, true);
    }
    return note;
}

// The pointers lead into the track bar's own items, and creating an item can move those. Take a
// new list after each CreateItem.
std::vector<CNote*> NotesOf (CTrkBar* tb)
{
    std::vector<CNote*> v;
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, NOTE_OBJ);)
        v.push_back (static_cast<CNote*> (p));
    return v;
}

// 20 measures, each a triplet of eighths under a bracket, then six eighths tied in a chain
// (five ties) and two slurs: 100 ties, 40 slurs and 20 tuplets.
std::unique_ptr<CScore> MakeSpannerScore()
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    auto s = std::make_unique<CScore>();
    s->SetupNewScore (ProgramLayoutContext (s.get()), 1, 20, false);
    // Left set on return, because drawing follows; the caller clears both before the score is
    // destroyed.
    gActiveScore = gMainScore = s.get();
    for (int b = 0; b < 20; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        // In each measure notes 0 to 2 are the triplet and notes 3 to 8 the eighths, all at one
        // sPos so that they can be tied. The loops below rely on these indexes.
        for (int k = 0; k < 3; ++k)
            AddNote (tb, k * 160, 4, k - 1, true);
        for (int k = 0; k < 6; ++k)
            AddNote (tb, 480 + k * 240, 4, 2, false);
    }
    // The spanners further down are placed by the notes' m_slot, and AddNote gives no slot, so
    // slots and layout have to be settled before any spanner is made.
    s->Renumber (false);
    for (int b = 0; b < 20; ++b)
    {
        s->GetTrkBar (0, b)->RedoSlots (0, 0x7fff);
        s->GetBar (b)->BuildBeatChart (LayoutContextOf (s.get(), &gScreenArtist, {}), true);
    }
    s->Recalc (ProgramLayoutContext (s.get()));
    s->FormatSystems (ProgramLayoutContext (s.get()), false, true, 0, nullptr);
    for (int b = 0; b < 20; ++b)
    {
        CTrkBar* tb = s->GetTrkBar (0, b);
        // ties along the chain of equal heads
        for (int k = 3; k < 8; ++k)
        {
            // Five pairs, 3-4 up to 7-8, so the inner notes carry both a tie in and a tie out.
            auto notes = NotesOf (tb);
            CNote* a = notes[(size_t) k];
            CNote* z = notes[(size_t) k + 1];
            a->GetHead (0)->Set (CHead::kTieOut, true);
            z->GetHead (0)->Set (CHead::kTieIn, true);
            // Copied out before CreateItem, which may move the notes and leave a and z pointing at
            // the wrong place.
            const int clock = a->m_clock, slot = a->m_slot, endSlot = z->m_slot, sPos = a->GetHead (0)->sPos;
            const int pitch = a->GetHead (0)->pitch;
            auto* t = static_cast<CTie*> (tb->CreateItem (TIE_OBJ, clock, true));
            t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, false, true, false);
            t->SetPitch (pitch);
        }
        // One slur spans the triplet, the other the whole tied chain.
        for (const auto& [from, to] : { std::pair { 0, 2 }, std::pair { 3, 8 } })
        {
            auto notes = NotesOf (tb);
            notes[(size_t) from]->SetEndSlur (true);
            notes[(size_t) to]->SetStartSlur (true);
            const int clock = notes[(size_t) from]->m_clock, slot = notes[(size_t) from]->m_slot;
            const int endSlot = notes[(size_t) to]->m_slot;
            auto* sl = static_cast<CSlur*> (tb->CreateItem (SLUR_OBJ, clock, true));
            sl->IBarItem (0, clock, slot);
            sl->SetEnd (0, endSlot, b);
            sl->SetAbove (true);
            sl->m_ctrlX0 = 256;
            sl->m_ctrlX1 = 768;
            sl->FitToNotes (PlaceOf (ChainOf (*tb), LayoutContextOf (s.get(), &gScreenArtist, {})), true, true);
        }
        auto notes = NotesOf (tb);
        std::vector<CBarItem*> items (notes.begin(), notes.begin() + 3);
        // Works on a copy, so the shared gTupletInfo is not filled with this measure's values.
        TTupletInfo info = gTupletInfo;
        const TRecordChain chain = ChainOf (*tb);
        // Uses the note pointers before the tuplet is created, and supplies the clock at which it
        // is inserted.
        FillTupletInfo (chain.staff, TrackTypeOf (chain), chain.trkBar, items.data(), (int) items.size(), info);
        auto* tu = static_cast<CTuplet*> (tb->CreateItem (TUPLET_OBJ, info.clock, true));
        tu->FillIn (info);
        tu->FitToNotes (PlaceOf (ChainOf (*tb), LayoutContextOf (s.get(), &gScreenArtist, {})), 0);
    }
    return s;
}
} // namespace

// Every page holding the 20 measures (ms for them all, and the page count).
static void BM_DrawTiesSlursAndTuplets (benchmark::State& state)
{
    auto s = MakeSpannerScore();
    BenchPageArtist artist (*s);
    // Pages count from 0, so the page of the last measure plus one is the number to draw.
    const int pages = s->GetPageOfBar (19) + 1;
    for (auto _ : state)
        artist.DrawPages (pages);
    state.counters["pages"] = pages;
    // Counted after the timed loop as a check on what was drawn: 100 ties, 40 slurs and 20 tuplets
    // are expected, deleted items left out.
    for (const auto& [name, status] : { std::pair { "ties", TIE_OBJ }, std::pair { "slurs", SLUR_OBJ }, std::pair { "tuplets", TUPLET_OBJ } })
    {
        int n = 0;
        for (int b = 0; b < 20; ++b)
            for (CScoreItem* p = nullptr; s->GetTrkBar (0, b)->GetNextItem (p, status);)
                n += p->IsDeleted() ? 0 : 1;
        state.counters[name] = n;
    }
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_DrawTiesSlursAndTuplets)->Unit (benchmark::kMillisecond);

KESTRUNE_BENCH_GUI_MAIN()
