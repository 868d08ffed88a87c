// Speed of the line items: a rubber band over a whole page of 2,000 items (200 of them
// hairpins, whose test walks their outline), and linking the jumps and endings of a long
// score together with its tempo map.
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchFonts.h"
#include "BenchScores.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "../tests/score/ScoreFixture.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "drawing/MeasureGraphics.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CHairpin.h"
#include "items/CJumper.h"
#include "items/CTextJumper.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CSelect.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "commands/CurrentRecords.h"

namespace
{
int CountItems (CTrkBar* tb)
{
    int n = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        ++n;
    return n;
}

// Quarter notes on 20 tracks; the track bars of the first page get hairpins and dynamics in
// turn until the page holds 2,000 items, 200 of them hairpins (every fourth reaching into
// the next measure).
std::unique_ptr<CScore> MakePageScore (int* itemsOnPage)
{
    gDefaultMusicFont = BenchFont ("FerunelU", 30);
    gDefaultTextFont = BenchFont ("Liberation Serif", 10);
    gLabelFont = BenchFont ("Liberation Sans", 10);
    auto s = MakeQuarterNotesScore (20, 40);
    s->m_zoomPct = 100;
    CPage* page = s->GetPage (0);
    std::vector<CTrkBar*> onPage;
    for (int l = 0; l < page->m_numLines; ++l)
    {
        CLine* line = s->GetLine (page->m_topLine + l);
        for (int t = 0; t < s->GetNumTracks(); ++t)
            for (int b = 0; b < line->m_numBars; ++b)
                onPage.push_back (s->GetTrkBar (t, line->m_firstBar + b));
    }
    int items = 0;
    for (CTrkBar* tb : onPage)
        items += CountItems (tb);
    int hairpins = 0;
    for (size_t i = 0; items < 2000; ++i, ++items)
    {
        CTrkBar* tb = onPage[i % onPage.size()];
        const int k = (int) (i / onPage.size());
        if (hairpins < 200)
        {
            CHairpin h;
            h.IBarItem (0, 120 * k, 60 * k);
            h.SetSubType (hairpins % 2);
            h.m_vOffset = 600;
            h.m_topVOffset = h.m_botVOffset = 50;
            h.m_endBar = (int16_t) (hairpins % 4 == 0 ? 1 : 0);
            h.m_endSlot = 900;
            h.SetDefaultVelocities();
            tb->InsertItem (&h, false);
            ++hairpins;
        }
        else
        {
            CDynamic d;
            d.IBarItem (0, 120 * k, 60 * k);
            d.SetKind (k % 16);
            d.m_vOffset = 700;
            tb->InsertItem (&d, false);
        }
    }
    *itemsOnPage = items;
    gActiveScore = gMainScore = s.get();
    gArtist->SetGraphics (GetMeasureGraphics()); // glyphs are measured, as on screen
    return s;
}

// One rubber band over the whole first page: every item is tested against it.
void BM_RubberBandOverAPage (benchmark::State& state)
{
    int items = 0;
    auto s = MakePageScore (&items);
    CSelect* sel = s->GetSelection();
    const TRect band { 0, 0, s->GetScreenPageWidth(), s->GetScreenPageHeight() };
    for (auto _ : state)
    {
        sel->SelectArea (TItemPlace { .artist = gArtist, .engraver = &s->m_engraver }, { 0, 0 }, band);
        state.PauseTiming();
        sel->DeselectAll (gArtist);
        state.ResumeTiming();
    }
    // what one band selects: the page's items (a few dynamics stand past its edges)
    sel->SelectArea (TItemPlace { .artist = gArtist, .engraver = &s->m_engraver }, { 0, 0 }, band);
    int selected = 0;
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (int b = 0; b < s->GetNumBars(); ++b)
            for (CScoreItem* it = nullptr; s->GetTrkBar (t, b)->GetNextItem (it, 0);)
                selected += it->IsSelected() ? 1 : 0;
    state.counters["items"] = items;
    state.counters["selected"] = selected;
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_RubberBandOverAPage)->Unit (benchmark::kMillisecond);

// 1,000 measures with a jump mark or ending in every fifth (200 in all): segno, first and
// final endings closed by an end repeat, To Coda, coda, D.S. al Coda and a plain repeat in
// turn; LinkJumpers then the tempo map, as a recalculation runs them.
void BM_LinkJumpersAndTempoMap (benchmark::State& state)
{
    auto s = MakeScore (1, 1000);
    for (auto& b : s->Bars())
        b.m_tempo = 12000;
    const int kinds[] = { CJumper::kSegno, CJumper::kFirstEnding, CJumper::kFinalEnding, CJumper::kToCoda,
                          CJumper::kCoda, CJumper::kDSCoda, CJumper::kRepeat };
    int placed = 0;
    for (int bar = 0; bar < 1000; bar += 5, ++placed)
    {
        const int kind = kinds[placed % 7];
        CBar& b = s->Bars()[bar];
        if (kind == CJumper::kFirstEnding || kind == CJumper::kFinalEnding)
        {
            CEnding e;
            e.IBarItem (0, 0, 0);
            e.InitJumper (kind, LayoutContextOf (s.get(), gArtist, {}));
            b.AddItem (&e);
            if (kind == CJumper::kFirstEnding)
                b.AddEndRepeat (LayoutContextOf (s.get(), gArtist, {}));
        }
        else if (kind == CJumper::kRepeat)
        {
            CJumper j;
            j.IBarItem (0, 0, 0);
            j.InitJumper (kind, LayoutContextOf (s.get(), gArtist, {}));
            b.AddItem (&j);
        }
        else
        {
            CTextJumper j;
            j.IBarItem (0, 0, 0);
            j.InitJumper (kind, LayoutContextOf (s.get(), gArtist, {}));
            b.AddItem (&j);
        }
    }
    for (auto _ : state)
    {
        s->LinkJumpers();
        s->BuildTempoMap();
    }
    state.counters["jumpers"] = placed;
}
BENCHMARK (BM_LinkJumpersAndTempoMap)->Unit (benchmark::kMillisecond);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
