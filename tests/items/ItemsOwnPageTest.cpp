// Notes and the marks on them measure and draw on the page their place or drawing context
// names, at its score's zoom, whatever other score is active meanwhile.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <new>
#include "MarkItemsFixture.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"

namespace
{
// Takes a reading of bar 0's notes and marks, brings a second score of twice the zoom to the
// front, takes the same reading again and expects no difference. SetUp stores a hairpin, a symbol
// and a lyric in the track bar and a tempo in the score's bar, and the accessors look them up
// again on each call. One test compares rectangles, the other the artist calls that drawing
// records.
class ItemsOwnPage : public MarkItemsFixture
{
protected:
    void SetUp() override
    {
        MarkItemsFixture::SetUp();
        BuildBars (2);
        // The second of four quarters, so clock is 1 * 480 = 480. Both numbers are copied out
        // first because the insertions below move the bar's records, and a note pointer kept from
        // here could go stale.
        const int clock = Notes (0)[1]->m_clock, slot = Notes (0)[1]->m_slot;

        CHairpin h;
        h.IBarItem (0, 0, 100);
        h.m_topVOffset = h.m_botVOffset = 50;
        h.m_endSlot = 900;
        Insert (0, h);

        CTempo t (12000, 3, false);
        t.SetClock (0, false);
        score->GetBar (0)->AddItem (&t);

        CSymbol s;
        s.IBarItem (0, clock, slot);
        s.Set (CSymbol::kIsMusicChar, true);
        s.m_data = 0xE4C0; // a fermata
        Insert (0, s);

        // Built in lyricBytes, which leaves kMaxText bytes beyond the fixed length for SetText to
        // use.
        auto* l = new (lyricBytes) CLyric();
        l->IBarItem (0, clock, slot);
        l->SetText ("la");
        Bar (0)->InsertItem (l, true);
    }

    // Every call of drawing bar 0's notes and marks into a fresh artist.
    std::vector<juce::String> DrawBar0()
    {
        CRecordingArtist artist (2000, 2000);
        artist.UseMusicFont (-1, StaffOf (0)->GetMusicFontSize (score.get(), 0));
        const TDrawContext dc = ItemDrawContext (artist, *score, Bar (0));
        for (CNote* n : Notes (0))
            n->Draw (dc);
        for (CBarItem* item : { (CBarItem*) Hairpin(), (CBarItem*) Symbol(), (CBarItem*) Lyric() })
            item->Draw (dc);
        Tempo()->Draw (dc);
        std::vector<juce::String> calls;
        for (const auto& c : artist.Calls())
            calls.push_back (c.ToString());
        return calls;
    }

    // The marks as stored (an insertion moves the records of its track bar).
    CHairpin* Hairpin() { return Items<CHairpin> (0, HAIRPIN_OBJ).at (0); }
    CSymbol* Symbol() { return Items<CSymbol> (0, SYMBOL_OBJ).at (0); }
    CLyric* Lyric() { return Items<CLyric> (0, LYRIC_OBJ).at (0); }
    // The tempo belongs to the score's bar, not to a track bar, so it is searched for there, from
    // a null start.
    CTempo* Tempo()
    {
        CScoreItem* it = nullptr;
        EXPECT_TRUE (score->GetBar (0)->GetNextItem (it, TEMPO_OBJ));
        return static_cast<CTempo*> (it);
    }

    alignas (8) uint8_t lyricBytes[CLyric::kFixedLength + CLyric::kMaxText] {};
};
} // namespace

TEST_F (ItemsOwnPage, RectanglesAreMeasuredOnThePlacesPage)
{
    CRecordingArtist artist (2000, 2000);
    MeasureWith (0, artist);
    // Each lambda looks up its item and builds its place anew, so the second round does both while
    // the other score is active.
    const std::vector<std::pair<const char*, std::function<TRect()>>> cases = {
        { "note", [&] { return Notes (0)[1]->GetExtraRect (PlaceIn (0), ALL_PARTS); } },
        { "stem", [&] { return Notes (0)[1]->GetExtraRect (PlaceIn (0), -2); } },
        { "hairpin", [&] { return Hairpin()->GetRect (PlaceIn (0)); } },
        { "tempo", [&] { return Tempo()->GetRect (PlaceOf (*score->GetBar (0), &artist)); } },
        { "symbol", [&] { return Symbol()->GetRect (PlaceIn (0)); } },
        { "lyric", [&] { return Lyric()->GetRect (PlaceIn (0)); } },
    };
    ASSERT_EQ (cases.size(), 6u);
    std::vector<TRect> own;
    for (const auto& c : cases)
    {
        own.push_back (c.second());
        EXPECT_GT (own.back().w, 0) << c.first;
        EXPECT_GT (own.back().h, 0) << c.first;
    }
    // Doubling gives a zoom unlike the score's own, say 200 against 100, so a measurement that
    // took the active score's zoom would show.
    MakeOtherScore (2 * score->m_zoomPct);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const TRect r = cases[i].second();
        EXPECT_EQ (r.x, own[i].x) << cases[i].first;
        EXPECT_EQ (r.y, own[i].y) << cases[i].first;
        EXPECT_EQ (r.w, own[i].w) << cases[i].first;
        EXPECT_EQ (r.h, own[i].h) << cases[i].first;
    }
}

TEST_F (ItemsOwnPage, DrawingLandsOnTheContextsPage)
{
    const auto own = DrawBar0();
    // Two empty recordings would also compare equal, hence the minimum first.
    ASSERT_GT (own.size(), 8u);
    MakeOtherScore (2 * score->m_zoomPct);
    EXPECT_EQ (DrawBar0(), own);
}
