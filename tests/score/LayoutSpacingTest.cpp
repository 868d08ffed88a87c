#include <gtest/gtest.h>
#include "drawing/CArtist.h"
#include <algorithm>
#include <map>
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CScore.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "score/TSpacingEntry.h"
#include "score/LyricLines.h"
#include "drawing/CImageArtist.h"
#include "items/CLyric.h"
#include "drawing/CRecordingArtist.h"
#include "score/ScoreGlobals.h"
#include "support/DrawingFixture.h"
#include "support/TextExpression.h"
#include "LayoutItems.h"
#include "ScoreFixture.h"

namespace
{
struct SpacingTest : ::testing::Test
{
    void SetUp() override
    {
        score = MakeScore (1, 1);
        score->Bars()[0].Init (score.get(), 0, 4);
        tb = score->GetTrkBar (0, 0);
    }
    std::vector<TSpacingEntry> Measure (const std::vector<int>& clocks) { return MeasureSpacing (tb, clocks); }
    std::unique_ptr<CScore> score;
    CTrkBar* tb = nullptr;
};
} // namespace

TEST_F (SpacingTest, AccidentalNearThePreviousNoteTakesLeadRoom)
{
    struct Case { int sPos; bool courtesy; bool expectLead; };
    for (const Case c : { Case { 1, false, true }, Case { 5, false, false }, Case { 5, true, true } })
    {
        SCOPED_TRACE (c.sPos);
        SetUp();
        AddLayoutNote (tb, 0, 0, 0, 0, 60);
        uint32_t flags = CHead::kShowAcc | (c.courtesy ? (uint32_t) CHead::kCourtesy : 0u);
        CRawNote* sharp = AddLayoutNote (tb, 0, 480, 256, c.sPos, 61, flags);
        sharp->GetHead (0)->SetAccidental (1);
        const int accWidth = sharp->GetAccidentalWidth (score->m_engraver, 0);
        const auto t = Measure ({ 0, 480 });
        const int n = score->GetNoteWidth (3, false, false) - 108;
        const int need = c.courtesy ? 200 : accWidth;
        EXPECT_EQ (t[1].lead, c.expectLead ? std::max (0, need - std::max (0, n - 50)) : 0);
        EXPECT_EQ (t[1].width, score->GetNoteWidth (3, false, false));
        EXPECT_EQ (t[1].hasNote, 1);
    }
}

// A measure is spaced by the engraver settings of the layout context it is handed: the current
// settings (another score's) change nothing, the context's own do.
TEST_F (SpacingTest, AMeasureIsSpacedByItsContextsSettingsWhateverTheCurrentOnes)
{
    // a sharp on the first note takes room by the space after the barline
    CRawNote* sharp = AddLayoutNote (tb, 0, 0, 0, 1, 61, CHead::kShowAcc);
    sharp->GetHead (0)->SetAccidental (1);
    AddLayoutNote (tb, 0, 960, 512, 2, 64);
    CBar& bar = score->Bars()[0];
    score->m_engraver.SetDefaults();
    TLayoutContext lc;
    lc.score = score.get();
    lc.artist = &gScreenArtist;
    lc.engraver = &score->m_engraver;
    struct TSpaced
    {
        int left, right, chart, firstSpace;
        std::vector<int> slots;
        bool operator== (const TSpaced&) const = default;
    };
    auto space = [&] {
        TSpaced r;
        r.left = bar.CalcMargins (lc);
        r.right = bar.m_rightGap;
        EXPECT_TRUE (bar.BuildBeatChart (lc, true));
        r.chart = bar.m_bcWidth;
        r.firstSpace = bar.m_firstSlotSpace;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            r.slots.push_back (static_cast<CBarItem*> (it)->m_slot);
        return r;
    };
    const TSpaced own = space();
    ASSERT_EQ (own.slots.size(), 2u);

    TEngraverSettings wide = score->m_engraver;
    wide.barToOther = (int16_t) (wide.barToOther * 3 + 100);
    wide.meterToOther = (int16_t) (wide.meterToOther * 3 + 100);
    wide.endOfBarSpace = (int16_t) (wide.endOfBarSpace * 3 + 100);

    lc.engraver = &wide;
    const TSpaced widened = space();
    EXPECT_GT (widened.left, own.left);
    EXPECT_GT (widened.right, own.right);
    EXPECT_LT (widened.chart, own.chart); // the sharp's room takes in more of the wider space

    // so is the room the sharp takes before its note
    TEngraverSettings apart = score->m_engraver;
    apart.accToNote = (int16_t) (apart.accToNote + 200);
    lc.engraver = &score->m_engraver;
    EXPECT_EQ (space(), own);
    lc.engraver = &apart;
    EXPECT_NE (space(), own);
}

TEST_F (SpacingTest, FlagAndShiftedHeadsWidenTheNote)
{
    // an eighth with a tie out needs room for the tie; a head right of the stem makes the
    // note wider
    CRawNote* n = AddLayoutNote (tb, 0, 0, 0, 0, 60, CHead::kTieOut, 4);
    auto t = Measure ({ 0, 240 });
    EXPECT_EQ (t[0].width, score->GetNoteWidth (4, false, false) + 100);
    n->m_shapeByte |= CRawNote::kShiftRight;
    n->GetHead (0)->flags = 0;
    t = Measure ({ 0, 240 });
    EXPECT_EQ (t[0].width, score->GetNoteWidth (4, false, false) + 100);
}

TEST_F (SpacingTest, GraceNotesBeforeTheFirstNoteRaiseTheFirstLead)
{
    // each record goes in before those of its clock: the main note first, then its graces
    AddLayoutNote (tb, 0, 0, 0, 0, 60);
    for (int g = 0; g < 2; ++g)
    {
        CRawNote* gr = AddLayoutNote (tb, 0, 0, 0, 0, 60, 0, 4);
        gr->SetValueFlag (CRawHead::kGrace, true);
        gr->SetValueFlag (CRawHead::kBeamed, true);
    }
    const auto t = Measure ({ 0, 480 });
    // two graces of 125 each with 50 around them; nothing around the main note at clock 0
    const int total = 2 * (125 + 50);
    EXPECT_EQ (t[0].lead, total - score->m_engraver.barToOther + 50);
}

// ---- slots

namespace
{
CBarItem* AddTie (CTrkBar* tb, int voice, int clock, int slot, int sPos, int endBar, int endSlot, int pitch)
{
    auto* t = static_cast<CBarItem*> (tb->CreateItem (TIE_OBJ, clock));
    t->IBarItem (voice, clock, slot);
    std::memset (t->Bytes() + kBarItemHeaderSize, 0, (size_t) (t->GetLength() - kBarItemHeaderSize));
    const int16_t f[] = { (int16_t) (pitch << 9), (int16_t) sPos, (int16_t) sPos, (int16_t) endBar, (int16_t) endSlot };
    std::memcpy (t->Bytes() + 20, f, sizeof f);
    return t;
}

int16_t EndSlotOf (const CScoreItem* t)
{
    int16_t v;
    std::memcpy (&v, t->Bytes() + 28, 2);
    return v;
}

template <typename T = CBarItem>
std::vector<T*> ItemsOf (CTrkBar* tb, int status)
{
    std::vector<T*> out;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, status);)
        out.push_back (static_cast<T*> (it));
    return out;
}
} // namespace

TEST_F (SpacingTest, SecondBetweenTwoVoicesMovesTheStemDownHead)
{
    CRawNote* up = AddLayoutNote (tb, 0, 0, 0, 1, 62);
    up->SetStemUp (true);
    CRawNote* down = AddLayoutNote (tb, 1, 0, 0, 0, 61, CHead::kShowAcc);
    down->GetHead (0)->SetAccidental (1);
    down->SetStemUp (false);
    ASSERT_TRUE (score->Bars()[0].BuildBeatChart (LayoutContextOf (score.get(), &gScreenArtist, {}), true));
    auto notes = ItemsOf<CRawNote> (tb, NOTE_OBJ);
    ASSERT_EQ (notes.size(), 2u);
    CRawNote* d = notes[0]->GetVoice() == 1 ? notes[0] : notes[1];
    CRawNote* u = notes[0]->GetVoice() == 1 ? notes[1] : notes[0];
    EXPECT_EQ (d->GetHead (0)->GetHOffset(), 1);
    EXPECT_EQ (d->GetHead (0)->GetDotVOffset(), -1);
    EXPECT_EQ (d->GetHead (0)->accOffset, 25);
    EXPECT_TRUE (u->HasValueFlag (CRawHead::kShiftDotsRight));
    EXPECT_EQ (u->GetHead (0)->GetHOffset(), 0);
    EXPECT_EQ (u->m_linkByte & 0x20, 0); // the pass's own mark is gone
}

TEST_F (SpacingTest, TiesFollowTheirNotesToTheNewSlots)
{
    auto s2 = MakeScore (1, 2);
    for (int b = 0; b < 2; ++b)
        s2->Bars()[b].Init (s2.get(), b, 4);
    CTrkBar* t0 = s2->GetTrkBar (0, 0);
    CTrkBar* t1 = s2->GetTrkBar (0, 1);
    // a whole-bar half-note pair in each bar at stale slots, tied across the bar line
    AddLayoutNote (t0, 0, 960, 700, 0, 60, CHead::kTieOut, 2);
    AddLayoutNote (t0, 0, 0, 10, 0, 60, 0, 2);
    AddTie (t0, 0, 960, 700, 0, 1, 20, 60);
    AddLayoutNote (t1, 0, 960, 800, 0, 60, 0, 2);
    AddLayoutNote (t1, 0, 0, 20, 0, 60, CHead::kTieIn, 2);
    ASSERT_TRUE (s2->Bars()[0].BuildBeatChart (LayoutContextOf (s2.get(), &gScreenArtist, {}), true));
    ASSERT_TRUE (s2->Bars()[1].BuildBeatChart (LayoutContextOf (s2.get(), &gScreenArtist, {}), true));
    auto n0 = ItemsOf (t0, NOTE_OBJ);
    auto n1 = ItemsOf (t1, NOTE_OBJ);
    auto ties = ItemsOf (t0, TIE_OBJ);
    ASSERT_EQ (ties.size(), 1u);
    ASSERT_EQ (n0.size(), 2u);
    ASSERT_EQ (n1.size(), 2u);
    EXPECT_NE (n0[1]->m_slot, 700);
    EXPECT_EQ (ties[0]->m_slot, n0[1]->m_slot);
    EXPECT_EQ (EndSlotOf (ties[0]), n1[0]->m_slot);
}

// ---- collision avoidance

namespace
{
// Two one-staff tracks on one system.
struct LayoutCollisionTest : DrawingFixture
{
    void SetUp() override
    {
        DrawingFixture::SetUp();
        s = std::make_unique<CScore>();
        s->SetupNewScore (LayoutContextOf (s.get(), &artist, {}), 2, 4, false);
        line = s->GetLine (0);
        ASSERT_NE (line, nullptr);
        lower = line->GetStaff (1);
        before = lower->m_repel[0];
    }
    void TearDown() override
    {
        s.reset();
        DrawingFixture::TearDown();
    }
    CRecordingArtist artist { 2000, 2000 };
    std::unique_ptr<CScore> s;
    CLine* line = nullptr;
    CStaff* lower = nullptr;
    int before = 0;
};
} // namespace

TEST_F (LayoutCollisionTest, ALowNoteOfTheUpperStaffPushesTheLowerStaffDown)
{
    // nothing reaches the lower staff yet
    line->CalcStaffExtents (LayoutContextOf (s.get(), &artist, {}), 1, false);
    EXPECT_EQ (lower->m_repel[0], before);

    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddLayoutNote (tb, 0, 0, 0, -22, 40); // eleven spaces below the middle line: on the lower staff
    ASSERT_TRUE (s->GetBar (0)->BuildBeatChart (LayoutContextOf (s.get(), &artist, {}), true));

    // a hidden staff takes no part
    lower->m_flags &= (uint16_t) ~CStaff::kVisible;
    line->CalcStaffExtents (LayoutContextOf (s.get(), &artist, {}), 1, false);
    EXPECT_EQ (lower->m_repel[0], before);
    lower->m_flags |= CStaff::kVisible;

    const int bottom = line->GetBottomExtent();
    line->CalcStaffExtents (LayoutContextOf (s.get(), &artist, {}), 1, false);
    EXPECT_GT (lower->m_repel[0], before);
    // the page was laid out again: the lower staff moved down
    EXPECT_GT (line->GetBottomExtent(), bottom);
    // with its items the system reaches half a system gap below its last staff
    EXPECT_GT (line->GetBottomExtent (LayoutContextOf (line->m_pScore, &artist, {})), line->GetBottomExtent());
}

// Words kept off the paper take no room: only a printed expression deep below the upper
// staff is measured and pushes the lower staff down.
TEST_F (LayoutCollisionTest, OnlyPrintedExpressionsPushTheNextStaff)
{
    alignas (8) uint8_t room[256] {};
    CExpression* expr = BuildTextExpression (room, "sotto voce", 1600);
    expr->Set (CExpression::kPrintText, false);
    ASSERT_NE (s->GetTrkBar (0, 0)->InsertItem (expr, false), nullptr);

    std::vector<TRect> rects;
    int top = 0, bottom = 0;
    line->CollectStaffRects (LayoutContextOf (s.get(), &artist, {}), 0, &rects, &top, &bottom);
    EXPECT_EQ (rects.size(), 1u) << "the staff alone";
    line->CalcStaffExtents (LayoutContextOf (s.get(), &artist, {}), 1, false);
    EXPECT_EQ (lower->m_repel[0], before);

    CScoreItem* it = nullptr;
    ASSERT_TRUE (s->GetTrkBar (0, 0)->GetNextItem (it, EXPRESSION_OBJ));
    static_cast<CExpression*> (it)->Set (CExpression::kPrintText, true);
    line->CollectStaffRects (LayoutContextOf (s.get(), &artist, {}), 0, &rects, &top, &bottom);
    EXPECT_EQ (rects.size(), 2u);
    line->CalcStaffExtents (LayoutContextOf (s.get(), &artist, {}), 1, false);
    EXPECT_GT (lower->m_repel[0], before);
}

// ---- syllables

namespace
{
struct LyricSpacingTest : DrawingFixture
{
    void SetUp() override
    {
        DrawingFixture::SetUp();
        ASSERT_TRUE (score.SetupNewScore (LayoutContextOf (&score, &artist, {}), 1, 1, true));
        tb = score.GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
            static_cast<CBarItem*> (it)->Delete (tb);
        tb->PackItems();
    }
    void TearDown() override
    {
        DrawingFixture::TearDown();
    }
    // A centred syllable of verse 1 at `clock`, hyphenated when asked.
    void Syllable (int clock, const char* text, bool hyphen)
    {
        alignas (8) uint8_t room[512] {};
        auto* l = new (room) CLyric();
        l->IBarItem (0, clock, clock * 1024 / 1920);
        l->Set (CLyric::kIsDash, hyphen);
        l->SetText (text);
        ASSERT_NE (tb->InsertItem (l, true), nullptr);
    }
    int Width (int i)
    {
        std::vector<CLyric*> lyrics;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            lyrics.push_back (static_cast<CLyric*> (it));
        const CLine* line = ChainOf (*tb).line;
        return LyricSpacingWidth (Context(), line != nullptr ? line->m_maxSpacing : 100, *lyrics.at ((size_t) i));
    }
    TLayoutContext Context()
    {
        TLayoutContext lc;
        lc.score = &score;
        lc.artist = &artist;
        lc.engraver = &score.m_engraver;
        return lc;
    }
    std::vector<TSpacingEntry> Measure (const std::vector<int>& clocks)
    {
        const TLayoutContext lc = LayoutContextOf (&score, &artist, {});
        return MeasureSpacing (tb, clocks, &lc);
    }
    CImageArtist artist { 400, 200 };
    CScore score;
    CTrkBar* tb = nullptr;
};
} // namespace

// Two syllables on neighbouring notes: the notes stand far enough apart for half of each word
// and the space between them, a word space after a word, a hyphen's room after a hyphenated
// syllable. Syllables narrower than their notes leave the spacing as it is.
TEST_F (LyricSpacingTest, NeighbouringSyllablesGetTheirWordsAndTheSpaceBetween)
{
    struct Case
    {
        const char* first;
        bool hyphen;
        const char* second;
        int value; // of both notes
        int space; // wanted between the syllables
    };
    const Case cases[] = {
        { "days", false, "are", 4, 50 },
        { "Sum", true, "mer", 4, 150 },
        { "swallows", false, "wandering", 3, 50 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + (c.hyphen ? "-" : " ") + c.second);
        SetUp();
        const int length = 1920 >> c.value;
        AddLayoutNote (tb, 0, 0, 0, 0, 71, 0, c.value);
        AddLayoutNote (tb, 0, length, length * 1024 / 1920, 0, 71, 0, c.value);
        const auto plain = Measure ({ 0, length });
        Syllable (0, c.first, c.hyphen);
        Syllable (length, c.second, false);
        const int w0 = Width (0), w1 = Width (1);
        ASSERT_GT (w0, 200);
        ASSERT_GT (w1, 200);
        const int need = w0 / 2 + c.space + w1 / 2;
        ASSERT_GT (need, plain[0].width + plain[1].lead) << "the words are wider than the notes";
        const auto t = Measure ({ 0, length });
        EXPECT_GE (t[0].width + t[1].lead, need);
        TearDown();
    }

    SetUp();
    AddLayoutNote (tb, 0, 0, 0, 0, 71);
    AddLayoutNote (tb, 0, 480, 256, 0, 71);
    const auto plain = Measure ({ 0, 480 });
    Syllable (0, "a", false);
    Syllable (480, "b", false);
    const auto t = Measure ({ 0, 480 });
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (t[(size_t) i].width, plain[(size_t) i].width) << i;
        EXPECT_EQ (t[(size_t) i].lead, plain[(size_t) i].lead) << i;
    }
}

// The syllables are measured by the artist of the layout context.
TEST_F (LyricSpacingTest, SyllablesAreMeasuredByTheContextsArtist)
{
    AddLayoutNote (tb, 0, 0, 0, 0, 71, 0, 4);
    AddLayoutNote (tb, 0, 240, 128, 0, 71, 0, 4);
    const TLayoutContext lc = Context();
    const auto plain = MeasureSpacing (tb, { 0, 240 }, &lc);
    Syllable (0, "wandering", false);
    Syllable (240, "swallows", false);
    const auto measured = MeasureSpacing (tb, { 0, 240 }, &lc);
    ASSERT_GT (measured[0].width + measured[1].lead, plain[0].width + plain[1].lead) << "the words are wider than the notes";
    const auto t = MeasureSpacing (tb, { 0, 240 }, &lc);
    EXPECT_EQ (t[0].width, measured[0].width);
    EXPECT_EQ (t[1].lead, measured[1].lead);
}

// A syllable asks the spacing for the width it prints at, whatever zoom the layout runs at
// (the view's font size is whole pixels), in hundredths of the space of the system it is in.
TEST_F (LyricSpacingTest, ASyllablesWidthIsTheSameAtEveryZoomInTheSystemsSpace)
{
    Syllable (0, "meadows", false);
    CLyric* lyric = nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        lyric = static_cast<CLyric*> (it);
    ASSERT_NE (lyric, nullptr);
    const int zooms[] = { 50, 75, 100, 117, 133, 200 };
    std::vector<int> widths;
    for (int z : zooms)
    {
        score.m_zoomPct = (int16_t) z;
        widths.push_back (LyricSpacingWidth (Context(), 100, *lyric));
    }
    ASSERT_EQ (widths.size(), 6u);
    ASSERT_GT (widths[0], 200);
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR (widths[i], widths[0], 1) << "zoom " << zooms[i];
    // a system of smaller staves counts more of its spaces for the same words
    const int small = LyricSpacingWidth (Context(), 84, *lyric);
    EXPECT_NEAR (small, widths[0] * 100 / 84, 2);
}

// Notes whose slots are stale (each at the place the next one moves to, as after an edit that
// widened the measure): respaced, every syllable stands at its own note, not at the next one.
TEST_F (LyricSpacingTest, EverySyllableFollowsItsOwnNoteToItsNewSlot)
{
    const char* words[] = { "one", "two", "three", "four" };
    for (int k = 0; k < 4; ++k)
    {
        AddLayoutNote (tb, 0, 240 * k, 128 * k, 0, 71, 0, 4);
        Syllable (240 * k, words[k], false);
    }
    CBar* bar = score.GetBar (0);
    ASSERT_TRUE (bar->BuildBeatChart (LayoutContextOf (&score, &artist, {}), true));
    std::vector<int> fresh;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
        fresh.push_back (static_cast<CBarItem*> (it)->m_slot);
    ASSERT_EQ (fresh.size(), 4u);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
        if (it->IsNote() || it->IsLyric())
        {
            auto* bi = static_cast<CBarItem*> (it);
            const int k = bi->m_clock / 240;
            bi->m_slot = (int16_t) (k == 0 ? 0 : fresh[(size_t) k - 1]);
        }
    ASSERT_TRUE (bar->BuildBeatChart (LayoutContextOf (&score, &artist, {}), true));
    std::map<int, int> noteSlot, lyricSlot;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (it->IsNote())
            noteSlot[bi->m_clock] = bi->m_slot;
        else if (it->IsLyric())
            lyricSlot[bi->m_clock] = bi->m_slot;
    }
    ASSERT_EQ (lyricSlot.size(), 4u);
    for (const auto& [clock, slot] : lyricSlot)
        EXPECT_EQ (slot, noteSlot[clock]) << "the syllable at clock " << clock;
}

// A measure of one note stands it in the middle by its own score's option, whichever score is
// active: opening a file while another score is shown lays it out as converting it does.
TEST_F (SpacingTest, ALoneNoteIsCentredByItsOwnScoresOption)
{
    AddLayoutNote (tb, 0, 0, 0, 0, 60, 0, 1); // a whole note
    const std::unique_ptr<CScore> shown = MakeScore (1, 1);
    struct Case { bool own, active; int slot; };
    for (const Case c : { Case { true, false, 410 }, Case { false, true, -1 }, Case { true, true, 410 } })
    {
        SCOPED_TRACE (juce::String ((int) c.own) + juce::String ((int) c.active));
        score->m_bCenterSingleNotes = c.own;
        shown->m_bCenterSingleNotes = c.active;
        ASSERT_TRUE (score->Bars()[0].BuildBeatChart (LayoutContextOf (score.get(), &gScreenArtist, {}), true));
        CBeatChart* chart = score->Bars()[0].GetBeatChart();
        ASSERT_NE (chart, nullptr);
        ASSERT_EQ (chart->GetNumPulses(), 1);
        if (c.slot >= 0)
            EXPECT_EQ (chart->Pulses()[0].slot, c.slot);
        else
            EXPECT_LT (chart->Pulses()[0].slot, 410);
    }
}
