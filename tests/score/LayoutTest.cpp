#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "items/CBarNumber.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBeatChart.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/RecalcMeasures.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "ScoreFixture.h"
#include "support/CallLogHost.h"

namespace
{
// A note or rest record with its value fields: index (0 breve .. 8), dots, tuplet ratio.
CBarItem* AddRhythm (CTrkBar* tb, int status, int clock, int slot, int index, int tupletTop = 0, int tupletBot = 0)
{
    auto* item = static_cast<CRawHead*> (tb->CreateItem (status, clock));
    item->IBarItem (0, clock, slot);
    item->m_tupletTop = (uint8_t) tupletTop;
    item->m_tupletBot = (uint8_t) tupletBot;
    item->m_valueFlags = 0;
    item->m_valueByte = 0;
    item->SetNoteIndex (index);
    return item;
}

// Two sixteenth graces (120 clocks each) before a half note at slot 500 in the only measure of
// s, all at clock 0 and with no play offset; the measure's track bar, or null when a note
// could not be grown to hold its head.
CTrkBar* AddGraceRun (CScore& s)
{
    s.Bars()[0].Init (&s, 0, 4);
    s.Bars()[0].m_pLine = s.GetLine (0);
    CTrkBar* tb = s.GetTrkBar (0, 0);
    for (int slot : { 400, 450 })
        static_cast<CRawNote*> (AddRhythm (tb, NOTE_OBJ, 0, slot, 5))->SetValueFlag (CRawHead::kGrace, true);
    AddRhythm (tb, NOTE_OBJ, 0, 500, 2);
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
    {
        auto* n = static_cast<CRawNote*> (tb->ResizeItem (static_cast<CRawNote*> (it), 16));
        if (n == nullptr)
            return nullptr;
        n->m_numParts = 1;
        *n->GetHead (0) = CHead {};
        n->GetHead (0)->clocks = (uint16_t) (n->IsGrace() ? 120 : 960);
        it = n;
    }
    return tb;
}

// The slots and play offsets of a track bar's notes, in order.
std::vector<std::pair<int, int>> NotePlaces (CTrkBar* tb)
{
    std::vector<std::pair<int, int>> out;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
        out.push_back ({ it->GetSlot(), static_cast<CRawNote*> (it)->GetHead (0)->offsetTime });
    return out;
}

std::vector<int> ClocksOf (CTrkBar* tb, int status)
{
    std::vector<int> out;
    CScoreItem* it = nullptr;
    while (tb->GetNextItem (it, status))
        out.push_back (static_cast<CBarItem*> (it)->m_clock);
    return out;
}

struct LayoutTest : ::testing::Test
{
    void SetUp() override {}
    // A key signature of `key` at slot 0 of track 0's measure `bar`.
    static void AddKey (CScore& s, int bar, int key)
    {
        auto* k = static_cast<CKeySig*> (s.GetTrkBar (0, bar)->CreateItem (KEYSIG_OBJ, 0));
        k->IBarItem (0, 0, 0);
        std::memset (k->Bytes() + kBarItemHeaderSize, 0, CKeySig::kLength - kBarItemHeaderSize);
        k->m_key = (int8_t) key;
    }
};
} // namespace

// ---- clocks

TEST_F (LayoutTest, TripletEighthsThenQuarterPutTheQuarterAt480)
{
    auto s = MakeScore (1, 1);
    s->Bars()[0].Init (s.get(), 0, 4);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddRhythm (tb, NOTE_OBJ, 0, 0, 4, 3, 2);
    AddRhythm (tb, NOTE_OBJ, 0, 100, 4, 3, 2);
    AddRhythm (tb, NOTE_OBJ, 0, 200, 4, 3, 2);
    AddRhythm (tb, NOTE_OBJ, 0, 300, 3);
    tb->RedoClocks (LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), nullptr, nullptr);
    EXPECT_EQ (ClocksOf (tb, NOTE_OBJ), (std::vector<int> { 0, 160, 320, 480 }));
}

TEST_F (LayoutTest, PickupWithOneQuarterStartsAt1440)
{
    auto s = MakeScore (1, 1);
    CBar& bar = s->Bars()[0];
    bar.Init (s.get(), 0, 4);
    bar.m_flags |= CBar::kPickup;
    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddRhythm (tb, NOTE_OBJ, 0, 0, 3);
    tb->RedoClocks (LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), nullptr, nullptr);
    EXPECT_EQ (+bar.m_actualClocks, 480);
    EXPECT_EQ (bar.GetPickupOffset(), 1440);
    EXPECT_EQ (ClocksOf (tb, NOTE_OBJ), (std::vector<int> { 1440 }));
}

TEST_F (LayoutTest, ActualClocks)
{
    auto s = MakeScore (1, 1);
    CBar& bar = s->Bars()[0];
    bar.Init (s.get(), 0, 4);
    EXPECT_EQ (bar.CalcActualClocks(), 1920);
    // an empty pickup lasts a beat; one of rests only, as long as its rests
    bar.m_flags |= CBar::kPickup;
    EXPECT_EQ (bar.CalcActualClocks(), 480);
    AddRhythm (s->GetTrkBar (0, 0), REST_OBJ, 0, 0, 2);
    EXPECT_EQ (bar.CalcActualClocks(), 960);
    // with a note the rests before it count no more
    AddRhythm (s->GetTrkBar (0, 0), NOTE_OBJ, 960, 500, 3);
    EXPECT_EQ (bar.CalcActualClocks(), 480);
}

// A mark whose slot lies far past the next note's (the notes' slots not yet spaced) keeps a
// clock inside its measure, not one reckoned far beyond the measure's end. The mark stands in
// the second voice, whose eighth rest leaves it at clock 240, between the first voice's notes.
TEST_F (LayoutTest, AMarkPlacedFarPastTheNextNoteKeepsAClockInsideTheMeasure)
{
    auto s = MakeScore (1, 1);
    s->Bars()[0].Init (s.get(), 0, 3); // 3/4
    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddRhythm (tb, NOTE_OBJ, 0, 0, 3);
    AddRhythm (tb, REST_OBJ, 0, 0, 4)->SetVoice (1);
    AddRhythm (tb, NOTE_OBJ, 480, 1, 3);
    AddRhythm (tb, NOTE_OBJ, 960, 2, 3);
    auto* mark = static_cast<CBarItem*> (tb->CreateItem (DYNAMIC_OBJ, 240));
    mark->IBarItem (0, 240, 260);
    mark->SetVoice (1);
    tb->RedoClocks (LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), nullptr, nullptr);
    EXPECT_EQ (ClocksOf (tb, NOTE_OBJ), (std::vector<int> { 0, 480, 960 }));
    EXPECT_EQ (ClocksOf (tb, DYNAMIC_OBJ), (std::vector<int> { 1439 }));
}

TEST_F (LayoutTest, ReportsAStreamThatDoesNotFill)
{
    auto s = MakeScore (1, 1);
    s->Bars()[0].Init (s.get(), 0, 4);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddRhythm (tb, NOTE_OBJ, 0, 0, 2);
    int track = -1, stream = -1;
    EXPECT_EQ (tb->RedoClocks (LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), &track, &stream), -960);
    EXPECT_EQ (track, 0);
    EXPECT_EQ (stream, 0);
}

TEST_F (LayoutTest, LoneWholeRestIsNeverReportedAndCountsTheMeasure)
{
    auto s = MakeScore (1, 1);
    s->Bars()[0].Init (s.get(), 0, 3); // 3/4
    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddRhythm (tb, REST_OBJ, 0, 0, 1);
    int track = -1;
    EXPECT_EQ (tb->RedoClocks (LayoutContextOf (tb->m_pScore, &gScreenArtist, {}), &track, nullptr), 0);
}

// ---- beat chart and conversions

TEST_F (LayoutTest, EmptyThreeFourMeasureBuildsThreeBeats)
{
    auto s = MakeScore (1, 1);
    CBar& bar = s->Bars()[0];
    bar.Init (s.get(), 0, 3);
    ASSERT_EQ (bar.m_meter.barClocks, 1440);
    ASSERT_TRUE (bar.BuildBeatChart (LayoutContextOf (bar.m_pScore, &gScreenArtist, {}), true));
    CBeatChart* chart = bar.GetBeatChart();
    ASSERT_NE (chart, nullptr);
    ASSERT_EQ (chart->GetNumPulses(), 3);
    EXPECT_EQ (chart->Pulses()[0].clock, 0);
    EXPECT_EQ (chart->Pulses()[1].clock, 480);
    EXPECT_EQ (chart->Pulses()[2].clock, 960);
    EXPECT_GT (bar.m_bcWidth, 0);
}

TEST_F (LayoutTest, ClockToSlotOnAFourPulseChart)
{
    auto s = MakeScore (1, 1);
    CBar& bar = s->Bars()[0];
    bar.Init (s.get(), 0, 4);
    bar.InitBeatChart (4, false);
    CBeatChart* chart = bar.GetBeatChart();
    ASSERT_NE (chart, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        chart->Pulses()[i].slot = (int16_t) (256 * i);
        chart->Pulses()[i].clock = (int16_t) (480 * i);
    }
    struct Case { int clock; bool snap; int slot; };
    for (const Case c : { Case { 720, false, 384 }, Case { 1920, false, 1024 }, Case { 470, true, 256 }, Case { 0, false, 0 } })
    {
        SCOPED_TRACE (c.clock);
        EXPECT_EQ (bar.ClockToSlot (c.clock, c.snap), c.slot);
    }
    // the last pulse's own clock as the measure's length gives the last slot
    bar.m_actualClocks = 1440;
    bar.m_meter.barClocks = 1440;
    EXPECT_EQ (bar.ClockToSlot (1500, false), 1023);
}

// ---- margins

TEST_F (LayoutTest, MarginsWithDefaultEngraverValues)
{
    auto s = MakeScore (1, 3);
    s->m_bDoubleBarAtEnd = false;
    for (int i = 0; i < 3; ++i)
    {
        s->Bars()[i].Init (s.get(), i, 4);
        s->Bars()[i].m_flags &= (uint16_t) ~CBar::kShowMeter;
        s->Bars()[i].m_keyWidth = 0;
    }
    s->Bars()[2].SetLast (true);
    s->Bars()[0].SetRightType (1);
    s->Bars()[1].SetLeftType (2);
    EXPECT_EQ (s->Bars()[1].CalcMargins (LayoutContextOf (s.get(), &gScreenArtist, {})), 342);
    s->Bars()[2].CalcMargins (LayoutContextOf (s.get(), &gScreenArtist, {}));
    EXPECT_EQ (s->Bars()[2].m_rightGap, 150);
    s->m_bDoubleBarAtEnd = true;
    s->Bars()[2].CalcMargins (LayoutContextOf (s.get(), &gScreenArtist, {}));
    EXPECT_EQ (s->Bars()[2].m_rightGap, 100);
}

// ---- start symbols and justification

TEST_F (LayoutTest, StartSymbolsOfOneClefStaff)
{
    auto s = MakeScore (1, 1);
    CLine& line = s->Lines()[0];
    line.m_maxSpacing = 100;
    CStaff* st = line.GetStaff (0);
    st->m_flags = (uint16_t) ((st->m_flags | CStaff::kShowClef) & ~(CStaff::kShowMeter | CStaff::kShowKeySig));
    st->SetClef (0, 0);
    s->Bars()[0].SetLeftType (1);
    line.CalcStartSymbols (LayoutContextOf (s.get(), &gScreenArtist, {}));
    EXPECT_EQ (line.m_clefWidth, 475);
    EXPECT_EQ (line.m_startGap, 100);
    EXPECT_EQ (line.m_indent, 575);
    s->Bars()[0].SetLeftType (0);
    line.CalcStartSymbols (LayoutContextOf (s.get(), &gScreenArtist, {}));
    EXPECT_EQ (line.m_indent, 475);
}

TEST_F (LayoutTest, JustifySharesTheRoomByMinimumWidth)
{
    auto s = MakeScore (1, 2);
    CLine& line = s->Lines()[0];
    for (int i = 0; i < line.m_numStaves; ++i)
        line.GetStaff (i)->m_flags &= (uint16_t) ~(CStaff::kShowClef | CStaff::kShowMeter | CStaff::kShowKeySig);
    line.m_maxSpacing = 100;
    s->Bars()[0].SetLeftType (1); // indent 0
    for (auto& b : s->Bars())
        b.m_leftGap = 0, b.m_rightGap = 0;
    s->Bars()[0].m_bcWidth = 1000;
    s->Bars()[1].m_bcWidth = 3000;
    line.SetXAndWidth (500, 2000);
    line.Justify (LayoutContextOf (line.m_pScore, &gScreenArtist, {}));
    EXPECT_EQ (s->Bars()[0].m_xPos, 500);
    EXPECT_EQ (s->Bars()[0].m_width, 500);
    EXPECT_EQ (s->Bars()[1].m_width, 1500);
    EXPECT_EQ (line.m_bOverfull, 1);
}

// ---- brackets

TEST_F (LayoutTest, BracketSlots)
{
    auto s = MakeScore (4, 1);
    CLine& line = s->Lines()[0];
    line.SetBracket (2, 1, 3);
    const TBracket& g = line.GetStaff (1)->m_brackets[0];
    EXPECT_EQ (g.type, 2);
    EXPECT_EQ (g.staffSpan, 2);
    EXPECT_EQ (g.width, 80);
    EXPECT_EQ (g.hOffset, -80);
    const TBracket& m = line.GetStaff (2)->m_brackets[0];
    EXPECT_EQ (m.type, 7);
    EXPECT_EQ (m.width, 80);
    EXPECT_EQ (m.hOffset, -80);
    EXPECT_EQ (line.GetStaff (3)->m_brackets[0].type, 0);

    line.SetBracket (1, 1, 2);
    EXPECT_EQ (line.GetStaff (1)->m_brackets[1].type, 1);
    EXPECT_EQ (line.GetStaff (1)->m_brackets[1].hOffset, -210);
    line.SetBracket (2, 1, 2);
    line.SetBracket (2, 1, 2);
    EXPECT_EQ (line.GetFreeBracketSlot (1), -1);
    line.SetBracket (2, 1, 2); // a fifth changes nothing
    EXPECT_EQ (line.GetFreeBracketSlot (1), -1);
}

TEST_F (LayoutTest, RemovingAStaffFromBrackets)
{
    auto s = MakeScore (4, 1);
    CLine& line = s->Lines()[0];
    line.SetBracket (2, 1, 3);
    line.RemoveStaffBrackets (1);
    EXPECT_EQ (line.GetStaff (2)->m_brackets[0].type, 2);
    EXPECT_EQ (line.GetStaff (2)->m_brackets[0].staffSpan, 1);

    auto t = MakeScore (3, 1);
    CLine& l2 = t->Lines()[0];
    l2.SetBracket (2, 0, 0);
    l2.SetBracket (1, 0, 1);
    l2.RemoveStaffBrackets (0);
    // the one-staff group went and the brace moved down a slot
    EXPECT_NE (l2.GetStaff (0)->m_brackets[0].type, 2);
}

// ---- slots

TEST_F (LayoutTest, LoneWholeRestSitsAt477AndAMidMeasureClefMovesLeft)
{
    auto s = MakeScore (1, 1);
    CBar& bar = s->Bars()[0];
    bar.Init (s.get(), 0, 4);
    CTrkBar* tb = s->GetTrkBar (0, 0);
    AddRhythm (tb, REST_OBJ, 0, 0, 1);
    ASSERT_TRUE (bar.BuildBeatChart (LayoutContextOf (bar.m_pScore, &gScreenArtist, {}), true));
    CScoreItem* it = nullptr;
    ASSERT_TRUE (tb->GetNextItem (it, REST_OBJ));
    EXPECT_EQ (static_cast<CBarItem*> (it)->m_slot, 477);

    auto t = MakeScore (1, 1);
    CBar& b2 = t->Bars()[0];
    b2.Init (t.get(), 0, 4);
    CTrkBar* tb2 = t->GetTrkBar (0, 0);
    AddRhythm (tb2, NOTE_OBJ, 0, 0, 2);
    auto* clef = static_cast<CBarItem*> (tb2->CreateItem (CLEF_OBJ, 960));
    clef->IBarItem (0, 960, 600);
    AddRhythm (tb2, NOTE_OBJ, 960, 700, 2);
    ASSERT_TRUE (b2.BuildBeatChart (LayoutContextOf (b2.m_pScore, &gScreenArtist, {}), true));
    it = nullptr;
    ASSERT_TRUE (tb2->GetNextItem (it, CLEF_OBJ));
    EXPECT_EQ (static_cast<CClef*> (it)->m_hOffset, -100);
}

// ---- new score

TEST_F (LayoutTest, NewScoreSystemsAndPages)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 32, false);
    ASSERT_EQ (s.GetLineCount(), 8);
    ASSERT_EQ (s.GetPageCount(), 2);
    EXPECT_EQ (s.GetPage (0)->m_numLines, 5);
    EXPECT_EQ (s.GetPage (1)->m_numLines, 3);
    EXPECT_EQ (s.GetLine (0)->m_vOffset, 1800);
    EXPECT_EQ (s.m_name, "untitled");
    EXPECT_EQ (s.GetNumTracks(), 2);
    EXPECT_EQ (s.GetTrkBar (1, 31)->m_number, 31);

    CScore t;
    t.SetupNewScore (LayoutContextOf (&t, &gScreenArtist, {}), 1, 10, false);
    ASSERT_EQ (t.GetLineCount(), 3);
    EXPECT_EQ (t.GetPageCount(), 1);
    EXPECT_EQ (t.GetLine (0)->m_numBars, 4);
    EXPECT_EQ (t.GetLine (1)->m_numBars, 4);
    EXPECT_EQ (t.GetLine (2)->m_numBars, 2);
    EXPECT_EQ (t.GetLine (2)->m_firstBar, 8);
    EXPECT_EQ (t.GetBar (9)->GetLine(), t.GetLine (2));
}

// Page texts keep the kind of their page and its place among the pages of that kind when the
// systems are spread over more pages: the text of the trailing blank page goes on with it.
TEST_F (LayoutTest, PageTextsFollowTheirPageWhenThePagesAreLaidOutAgain)
{
    CScore s;
    const TLayoutContext lc = LayoutContextOf (&s, &gScreenArtist, {});
    ASSERT_TRUE (s.SetupNewScore (lc, 1, 16, false));
    const int pages = s.GetPageCount();
    ASSERT_EQ (pages, 1);
    ASSERT_NE (s.InsertBlankPage (pages - 1, true), nullptr);
    s.AddBlankPageTexts (pages, false); // on the blank page
    s.AddBlankPageTexts (0, false);     // on the first page of music
    ASSERT_EQ (s.GetNumPageItems(), 6);

    s.m_systemsPerPage = 1;
    s.m_minSystemsPerPage = 1;
    s.m_maxSystemsPerPage = 1;
    ASSERT_TRUE (s.FormatPages (lc, false, false, nullptr));
    const int now = s.GetPageCount();
    ASSERT_EQ (now, s.GetLineCount() + 1);
    ASSERT_GT (now, pages + 1);
    ASSERT_NE (s.GetPage (now - 1)->m_isBlank, 0);
    std::map<int, int> onPage;
    for (int i = 0; i < s.GetNumPageItems(); ++i)
        ++onPage[s.GetPageItem (i)->GetPageNumber()];
    EXPECT_EQ (onPage, (std::map<int, int> { { 0, 3 }, { now - 1, 3 } }));

    // and back: all systems on one page again, the blank page follows it
    s.m_systemsPerPage = 0;
    ASSERT_TRUE (s.FormatPages (lc, false, false, nullptr));
    ASSERT_EQ (s.GetPageCount(), 2);
    onPage.clear();
    for (int i = 0; i < s.GetNumPageItems(); ++i)
        ++onPage[s.GetPageItem (i)->GetPageNumber()];
    EXPECT_EQ (onPage, (std::map<int, int> { { 0, 3 }, { 1, 3 } }));
}

// A respaced system that runs over is broken again; the measures it moves change every page
// after it, so every page is drawn again.
TEST_F (LayoutTest, AWrapAfterARespaceRedrawsEveryPage)
{
    CScore s;
    const TLayoutContext lc = LayoutContextOf (&s, &gScreenArtist, {});
    ASSERT_TRUE (s.SetupNewScore (lc, 1, 40, false));
    ASSERT_TRUE (lc.autoWrap);
    // twelve measures crowded into the first system
    std::vector<int> counts { 12 };
    for (int left = 28; left > 0; left -= 4)
        counts.push_back (4);
    s.ApplySystemBreaks (lc, false, counts);
    ASSERT_EQ (s.GetLine (0)->m_numBars, 12);
    const int pages = s.GetPageCount();
    ASSERT_GE (pages, 1);
    CCallLogHost host;
    ASSERT_TRUE (s.RespaceBar (lc, 0));
    EXPECT_LT (s.GetLine (0)->m_numBars, 12) << "the system was not broken again";
    const auto count = [&host] (const char* name) { return std::count (host.calls.begin(), host.calls.end(), std::string (name)); };
    EXPECT_EQ (count ("Repaint"), 1);
    EXPECT_EQ (count ("AddUpdateRect"), s.GetPageCount());
}

// ---- breaking

// The measures' widths are hundredths of a space: a system of staves half the size holds
// measures twice as wide in those units.
TEST_F (LayoutTest, SmallerStavesHoldMoreMeasuresASystem)
{
    auto s = MakeScore (1, 4);
    for (int i = 0; i < 4; ++i)
    {
        CBar& b = s->Bars()[i];
        b.m_leftGap = b.m_rightGap = 0;
        b.m_flags |= CBar::kLocked;
        b.m_bcWidth = 800;
    }
    s->m_engraver.emptyBarMinSpace = 0;
    s->Lines()[0].m_width = 1000;
    s->Lines()[0].m_maxSpacing = 100;
    s->FormatSystems (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, 0, nullptr);
    ASSERT_EQ (s->GetLineCount(), 4) << "one measure a system";
    for (int l = 0; l < 4; ++l)
    {
        s->Lines()[l].m_width = 1000;
        s->Lines()[l].m_maxSpacing = 50;
    }
    s->FormatSystems (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, 0, nullptr);
    // each measure takes 500 of the 1000
    ASSERT_EQ (s->GetLineCount(), 2);
    EXPECT_EQ (s->GetLine (0)->m_numBars, 2);
    EXPECT_EQ (s->GetLine (1)->m_numBars, 2);
}

TEST_F (LayoutTest, OverflowToleranceOfSystemBreaking)
{
    auto s = MakeScore (1, 3);
    for (int i = 0; i < 3; ++i)
    {
        CBar& b = s->Bars()[i];
        b.m_leftGap = 0;
        b.m_rightGap = 0;
        b.m_flags |= CBar::kLocked; // keeps the widths the test gives
    }
    s->m_engraver.emptyBarMinSpace = 0;
    s->Lines()[0].m_width = 1000;
    s->Lines()[0].m_maxSpacing = 100; // the widths are page units
    s->Bars()[0].m_bcWidth = 600;
    s->Bars()[1].m_bcWidth = 799; // 399 too wide, not the last: stays
    s->Bars()[2].m_bcWidth = 800;
    s->FormatSystems (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, 0, nullptr);
    ASSERT_GE (s->GetLineCount(), 2);
    EXPECT_EQ (s->GetLine (0)->m_numBars, 2);
    // the strict pass of an imported file lets no measure run past the end: two measures 100
    // too wide for the system are a system each there, one system in the program's pass
    const TLayoutContext lc = LayoutContextOf (s.get(), &gScreenArtist, {});
    const int twoWide = s->GetBar (0)->GetLayoutWidth (lc) + s->GetBar (1)->GetLayoutWidth (lc) - 100;
    for (const bool strict : { false, true })
    {
        SCOPED_TRACE (strict);
        for (int l = 0; l < s->GetLineCount(); ++l)
            s->Lines()[l].m_width = twoWide, s->Lines()[l].m_maxSpacing = 100;
        s->FormatSystems (lc, false, strict, 0, nullptr);
        ASSERT_GE (s->GetLineCount(), 2);
        EXPECT_EQ (s->GetLine (0)->m_numBars, strict ? 1 : 2);
    }

    auto t = MakeScore (1, 2);
    for (int i = 0; i < 2; ++i)
    {
        t->Bars()[i].m_leftGap = t->Bars()[i].m_rightGap = 0;
        t->Bars()[i].m_flags |= CBar::kLocked;
    }
    t->m_engraver.emptyBarMinSpace = 0;
    t->Lines()[0].m_width = 1000;
    t->Lines()[0].m_maxSpacing = 100;
    t->Bars()[0].m_bcWidth = 600;
    t->Bars()[1].m_bcWidth = 401; // the last measure: 1 too wide moves on
    t->FormatSystems (LayoutContextOf (t.get(), &gScreenArtist, {}), false, false, 0, nullptr);
    ASSERT_EQ (t->GetLineCount(), 2);
    EXPECT_EQ (t->GetLine (0)->m_numBars, 1);
    EXPECT_EQ (t->GetLine (1)->m_numBars, 1);
}

// ---- times and repeats

namespace
{
// A five-measure 4/4 score at quarter = 120 whose measure `bar` holds a quarter with a fermata
// pausing `tenths` tenths of a second.
void AddFermata (CScore& s, int bar, int tenths, int track = 0)
{
    auto* note = static_cast<CRawHead*> (AddRhythm (s.GetTrkBar (track, bar), NOTE_OBJ, 0, 0, 3));
    TMark mark {};
    CTrkBar* tb = s.GetTrkBar (track, bar);
    note->InitMark (s.GetTrack (track), &mark, 39, 0);
    mark.playback.pauseValue = (uint8_t) tenths;
    ASSERT_NE (note->AddMark (*tb, &mark), nullptr);
}
} // namespace

TEST_F (LayoutTest, FermataPauseDelaysTheLaterMeasures)
{
    struct Case { int bar; std::vector<int> starts; int total; };
    for (const Case& c : { Case { 2, { 0, 2000, 4000, 7500, 9500 }, 11500 },
                           Case { 4, { 0, 2000, 4000, 6000, 8000 }, 11500 } })
    {
        SCOPED_TRACE (c.bar);
        CScore s;
        s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 5, false);
        for (auto& b : s.Bars())
            b.m_tempo = 12000, b.m_tempoNoteHead = 3, b.m_tempoNoteDot = 0;
        AddFermata (s, c.bar, 15);
        s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
        std::vector<int> starts;
        for (int i = 0; i < 5; ++i)
            starts.push_back (s.GetBar (i)->m_smpteTime);
        EXPECT_EQ (starts, c.starts);
        EXPECT_EQ (s.m_totalTime, c.total);
    }
}

// A pass bounded to a later system still times the whole score and renews every lyric reach
// before the changed measures, measures it does not walk (which tracks hold items there it does
// not know) included: a pause and an extender in the first measure of the last of three tracks.
TEST_F (LayoutTest, BoundedRecalcTimesAndExtendsMeasuresBeforeTheChangedSystem)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 3, 6, false);
    for (auto& b : s.Bars())
        b.m_tempo = 12000, b.m_tempoNoteHead = 3, b.m_tempoNoteDot = 0;
    AddFermata (s, 0, 15, 2);
    alignas (8) uint8_t room[128] {};
    auto* lyric = new (room) CLyric();
    lyric->IBarItem (0, 960, 0);
    lyric->SetText ("la");
    lyric->m_flags2 = CLyric::kHasUnderline;
    lyric->m_numNotes = 1;
    s.GetTrkBar (2, 0)->InsertItem (lyric, false);
    AddRhythm (s.GetTrkBar (2, 1), NOTE_OBJ, 0, 0, 3);
    s.ApplySystemBreaks (LayoutContextOf (&s, &gScreenArtist, {}), false, { 2, 2, 2 });
    const std::vector<int> starts { 0, 3500, 5500, 7500, 9500, 11500 };
    const auto times = [&s] {
        std::vector<int> out;
        for (int i = 0; i < s.GetNumBars(); ++i)
            out.push_back (s.GetBar (i)->m_smpteTime);
        return out;
    };
    ASSERT_EQ (times(), starts);
    ASSERT_EQ (s.m_totalTime, 13500);

    for (auto& b : s.Bars())
        b.m_smpteTime = 0;
    s.m_totalTime = 0;
    CLyric* stored = nullptr;
    for (CScoreItem* it = nullptr; s.GetTrkBar (2, 0)->GetNextItem (it, LYRIC_OBJ);)
        stored = static_cast<CLyric*> (it);
    ASSERT_NE (stored, nullptr);
    stored->m_endBar = 0;
    stored->m_flags2 = CLyric::kHasUnderline;
    RecalcMeasures (s, LayoutContextOf (&s, &gScreenArtist, {}), 4, 4, true);
    EXPECT_EQ (times(), starts);
    EXPECT_EQ (s.m_totalTime, 13500);
    EXPECT_EQ (stored->m_endBar, 1);
    EXPECT_TRUE (stored->Has (CLyric::kCrossesBar));
}

TEST_F (LayoutTest, TimesAtQuarter120)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 2, false);
    for (auto& b : s.Bars())
    {
        b.m_tempo = 12000;
        b.m_tempoNoteHead = 3;
        b.m_tempoNoteDot = 0;
    }
    s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
    EXPECT_EQ (+s.GetBar (0)->m_smpteTime, 0);
    EXPECT_EQ (+s.GetBar (1)->m_smpteTime, 2000);
    EXPECT_EQ (s.m_totalTime, 4000);
}

TEST_F (LayoutTest, EndRepeatsTargetTheirStart)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 12, false);
    s.GetBar (3)->SetLeftType (2);
    ASSERT_TRUE (s.GetBar (6)->AddEndRepeat (LayoutContextOf (&s, &gScreenArtist, {})));
    ASSERT_TRUE (s.GetBar (9)->AddEndRepeat (LayoutContextOf (&s, &gScreenArtist, {})));
    auto target = [] (CScoreItem* j) { int16_t v; std::memcpy (&v, j->Bytes() + 26, 2); return (int) v; };
    EXPECT_EQ (s.GetBar (6)->GetRightType(), 3);
    EXPECT_EQ (target (s.GetBar (6)->GetRepeatJumper()), 3);
    EXPECT_EQ (target (s.GetBar (9)->GetRepeatJumper()), 3);

    CScore t;
    t.SetupNewScore (LayoutContextOf (&t, &gScreenArtist, {}), 1, 4, false);
    ASSERT_TRUE (t.GetBar (2)->AddEndRepeat (LayoutContextOf (&t, &gScreenArtist, {})));
    EXPECT_EQ (target (t.GetBar (2)->GetRepeatJumper()), 0);
    // removing the repeat clears the barline
    t.GetBar (2)->DeleteJumperOfType (8);
    EXPECT_EQ (t.GetBar (2)->GetRepeatJumper(), nullptr);
    EXPECT_EQ (t.GetBar (2)->GetRightType(), 0);
}

// ---- structure

TEST_F (LayoutTest, TrackInsertionLimitsAndMoves)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 3, 4, false);
    EXPECT_EQ (s.InsertTrack (LayoutContextOf (&s, &gScreenArtist, {}), 128, false, 0), -1);
    const int id = s.GetTrack (0)->m_uniqueId;
    s.MoveTrack (LayoutContextOf (&s, &gScreenArtist, {}), 0, 5);
    EXPECT_EQ (s.GetTrack (2)->m_uniqueId, id);
    EXPECT_EQ (s.GetTrack (2)->m_number, 2);

    const int pos = s.InsertTrack (LayoutContextOf (&s, &gScreenArtist, {}), 0, true, 0);
    EXPECT_EQ (pos, 1);
    EXPECT_EQ (s.GetNumTracks(), 4);
    EXPECT_EQ (s.GetLine (0)->m_numStaves, 4);
    EXPECT_EQ (s.GetTrack (1)->m_trkBars.size(), 4);
}

// Numbers on the top staff (the default item, and the flag every read score gives track 0):
// a track put above the first one takes them over, so each system numbers its measures once.
TEST_F (LayoutTest, ATrackInsertedOnTopTakesOverTheMeasureNumbers)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 8, false);
    CBarNumber numbers (s.m_defaults.fonts[kFontBarNumber]);
    s.GetBar (0)->SetBarNumberItem (&numbers);
    s.GetTrack (0)->m_staffFlags |= CTrack::kDrawBarNumbers;
    ASSERT_EQ (s.InsertTrack (LayoutContextOf (&s, &gScreenArtist, {}), 0, false, 0), 0);
    s.Relayout (LayoutContextOf (&s, &gScreenArtist, {}));
    s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
    ASSERT_GE (s.GetLineCount(), 2);
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        CBar* first = s.GetBar (s.GetLine (l)->m_firstBar);
        const auto* item = static_cast<const CBarNumber*> (s.GetBar (0)->m_pBarNumber);
        ASSERT_NE (item, nullptr);
        std::vector<int> staves;
        for (int t = 0; t < s.GetNumTracks(); ++t)
            if (item->IsNumberStaff (first, t))
                staves.push_back (t);
        EXPECT_EQ (staves, std::vector<int> { 0 }) << "system " << l;
    }
    EXPECT_NE (s.GetTrack (0)->m_staffFlags & CTrack::kDrawBarNumbers, 0);
}

// Group names follow the tracks: a track inserted or deleted inside a group widens or narrows
// it, a group left with one track goes, and the groups below keep their own tracks.
TEST_F (LayoutTest, GroupNamesFollowInsertedAndDeletedTracks)
{
    struct TCase
    {
        const char* name;
        int insertAt, deleteAt; // one of them is -1
        std::vector<std::pair<int, int>> expected; // the groups' top and bottom tracks
    };
    // five tracks; groups over tracks 1-2 and 3-4
    const TCase cases[] = {
        { "insert inside the first group", 2, -1, { { 1, 3 }, { 4, 5 } } },
        { "insert at the first group's top", 1, -1, { { 1, 3 }, { 4, 5 } } },
        { "insert above both", 0, -1, { { 2, 3 }, { 4, 5 } } },
        { "delete from the second group", -1, 4, { { 1, 2 } } },
        { "delete above both", -1, 0, { { 0, 1 }, { 2, 3 } } },
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        CScore s;
        ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 5, 4, false));
        s.m_bShowGroupNames = true;
        TGroupName a, b;
        a.topTrack = 1, a.bottomTrack = 2, a.name = "Winds";
        b.topTrack = 3, b.bottomTrack = 4, b.name = "Strings";
        s.SetGroupName (0, a);
        s.SetGroupName (1, b);
        if (c.insertAt >= 0)
            ASSERT_EQ (s.InsertTrack (LayoutContextOf (&s, &gScreenArtist, {}), c.insertAt, false, 0), c.insertAt);
        else
            s.DeleteTrack (c.deleteAt);
        std::vector<std::pair<int, int>> groups;
        for (int i = 0; i < s.GetNumGroupNames(); ++i)
        {
            TGroupName g;
            ASSERT_TRUE (s.GetGroupName (i, &g));
            groups.emplace_back (g.topTrack, g.bottomTrack);
        }
        EXPECT_EQ (groups, c.expected);
    }
}

TEST_F (LayoutTest, InsertedTrackTakesLaterKeyChangesAtConcertPitch)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 5, false);
    const auto addKey = [&s] (int track, int bar, int key, int concert, bool courtesy) {
        CKeySig k;
        k.IBarItem (0, 0, 0);
        k.m_key = (int8_t) key;
        k.m_concertKey = (int8_t) concert;
        k.SetKeyFlag (CKeySig::kCourtesy, courtesy);
        return static_cast<CKeySig*> (s.GetTrkBar (track, bar)->InsertItem (&k, false));
    };
    // a transposing second track lends measure 3's change (D major written E major); a
    // courtesy signature in measure 2 and the opening key in measure 0 are not lent
    addKey (0, 0, 9, 9, false);
    addKey (1, 2, 10, 10, true);
    addKey (1, 3, 11, 9, false);

    const int pos = s.InsertTrack (LayoutContextOf (&s, &gScreenArtist, {}), 1, true, 0);
    ASSERT_EQ (pos, 2);
    const auto keysOf = [&s] (int track, int bar) {
        std::vector<int> keys;
        for (CScoreItem* it = nullptr; s.GetTrkBar (track, bar)->GetNextItem (it, KEYSIG_OBJ);)
            keys.push_back (static_cast<CKeySig*> (it)->m_key);
        return keys;
    };
    EXPECT_EQ (keysOf (2, 3), std::vector<int> { 9 }) << "the concert key";
    EXPECT_TRUE (keysOf (2, 0).empty());
    EXPECT_TRUE (keysOf (2, 2).empty());
    EXPECT_EQ (keysOf (1, 3), std::vector<int> { 11 }) << "the lender keeps its written key";
}

TEST_F (LayoutTest, InsertingMeasuresAfterAFullLastSystem)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 8, false);
    ASSERT_EQ (s.GetLineCount(), 2);
    ASSERT_EQ (s.GetLine (1)->m_numBars, 4);
    ASSERT_NE (s.InsertBars (LayoutContextOf (&s, &gScreenArtist, {}), 8, 3, false), nullptr);
    ASSERT_EQ (s.GetLineCount(), 3);
    EXPECT_EQ (s.GetLine (2)->m_numBars, 3);
    EXPECT_EQ (s.GetNumBars(), 11);
    EXPECT_EQ (s.GetTrack (0)->m_trkBars.size(), 11);
}

// ---- grace timing

// With "Hold Note Values" the clock pass leaves the graces' play times alone. The mode is the
// one the layout context gives; the program's flag is set the other way to show it is not read.
TEST_F (LayoutTest, GraceRunsPlayJustBeforeTheirNoteUnlessTheContextHoldsNoteValues)
{
    struct Case
    {
        bool hold;
        std::map<int, int> offsets; // by slot
    };
    for (const Case& c : { Case { false, { { 400, -240 }, { 450, -120 }, { 500, 0 } } },
                           Case { true, { { 400, 0 }, { 450, 0 }, { 500, 0 } } } })
    {
        SCOPED_TRACE (c.hold);
        auto s = MakeScore (1, 1);
        CTrkBar* tb = AddGraceRun (*s);
        ASSERT_NE (tb, nullptr);
        TLayoutContext lc;
        lc.score = s.get();
        lc.engraver = &s->m_engraver;
        lc.holdNoteValues = c.hold;
        gFlags[kFlagHoldNoteValues] = c.hold ? 0 : 1;
        tb->RedoClocks (lc, nullptr, nullptr);
        gFlags[kFlagHoldNoteValues] = 0;
        std::map<int, int> offsetBySlot;
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, NOTE_OBJ);)
            offsetBySlot[static_cast<CRawNote*> (it)->m_slot] = static_cast<CRawNote*> (it)->GetHead (0)->offsetTime;
        EXPECT_EQ (offsetBySlot, c.offsets);
    }
}

// A respace the program starts lays the graces out in the mode it is handed: as one whose
// program flag agrees, whatever the flag says by then. The two modes lay them out differently.
TEST_F (LayoutTest, ARespaceFollowsTheHandedHoldNoteValuesNotTheFlag)
{
    std::vector<std::pair<int, int>> laidOut[2][2]; // by mode handed, flag
    for (int hold = 0; hold < 2; ++hold)
        for (int flag = 0; flag < 2; ++flag)
        {
            SCOPED_TRACE (testing::Message() << "hold " << hold << ", flag " << flag);
            auto s = MakeScore (1, 1);
            CTrkBar* tb = AddGraceRun (*s);
            ASSERT_NE (tb, nullptr);
            TNoteSpacing table;
            s->GetNoteSpacingTable (&table);
            gFlags[kFlagHoldNoteValues] = (uint8_t) flag;
            s->SetNoteSpacingTable (LayoutContextOf (s.get(), &gScreenArtist, { hold != 0, false }), table, true);
            gFlags[kFlagHoldNoteValues] = 0;
            laidOut[hold][flag] = NotePlaces (tb);
            ASSERT_EQ (laidOut[hold][flag].size(), 3u);
        }
    EXPECT_NE (laidOut[0][0], laidOut[1][1]);
    EXPECT_EQ (laidOut[0][1], laidOut[0][0]);
    EXPECT_EQ (laidOut[1][0], laidOut[1][1]);
}

// ---- time code and offsets

TEST_F (LayoutTest, SmpteTimeStrings)
{
    struct Case { int kind; int64_t offset, time; const char* text; };
    for (const Case& c : { Case { 4, 0, 0, "00:00:00:00" },
                           Case { 2, 1000, 3723500, "01:02:04:12" },   // 500 ms at 25 frames
                           Case { 0, 0, 999, "00:00:00:23" },          // 23.976 frames a second
                           Case { 3, 0, 360000000, "100:00:00:00" },  // past 99 hours
                           // 29.97 drop-frame: no 00 and 01 in the first second of a minute
                           // that is not a tenth
                           Case { 3, 0, 60000, "00:01:00:02" },
                           Case { 3, 0, 60999, "00:01:00:29" },
                           Case { 3, 0, 61000, "00:01:01:00" },
                           Case { 3, 0, 600000, "00:10:00:00" },
                           Case { 3, 0, 659999, "00:10:59:29" },
                           Case { 4, 0, 60000, "00:01:00:00" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (SmpteTimeString (c.kind, c.offset, c.time), juce::String (c.text));
    }
}

TEST_F (LayoutTest, HorizontalOffsetReachesTheGivenX)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    CBar* bar = s.GetBar (1);
    CPage* page = s.GetPage (0);
    for (int dx : { 0, 37, -20 })
    {
        SCOPED_TRACE (dx);
        const int x = bar->SlotToX (300, bar->GetStaff (0)) + dx;
        const int d = bar->XToHOffset (x, 300, nullptr, bar->GetStaff (0));
        EXPECT_EQ (bar->SlotToX (300, bar->GetStaff (0)) + page->PageToPixels16 (&s, d), x);
        EXPECT_EQ (d > 0, dx > 0);
    }
}

// ---- keys in the recalculation

TEST_F (LayoutTest, KeyChangesInsideASystemReserveRoomAndRepeatsGo)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    AddKey (s, 1, 10); // three sharps inside the system
    AddKey (s, 2, 10); // the same key again
    s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
    EXPECT_EQ (+s.GetBar (1)->m_keyWidth, 3 * 97);
    EXPECT_EQ (+s.GetBar (2)->m_keyWidth, 0);
    CScoreItem* it = nullptr;
    EXPECT_FALSE (s.GetTrkBar (0, 2)->GetNextItem (it, KEYSIG_OBJ)); // marked deleted
    EXPECT_EQ (+s.GetTrkBar (0, 3)->m_stickyKey, 10);
}

// The colour of a key change at a system's start goes to the signature the staves show at that
// start and at the starts after it, until the next change.
TEST_F (LayoutTest, TheKeyAtASystemStartTakesTheColourOfItsChange)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 16, false);
    ASSERT_EQ (s.GetLineCount(), 4);
    ASSERT_EQ (s.GetLine (1)->m_firstBar, 4);
    ASSERT_EQ (s.GetLine (3)->m_firstBar, 12);
    AddKey (s, 4, 10);
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetTrkBar (0, 4)->GetNextItem (it, KEYSIG_OBJ));
    it->SetColor (4); // palette colour 3
    AddKey (s, 12, 2); // no colour of its own
    s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
    const int expected[] = { 0, 3, 3, 0 };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (s.GetLine (k)->GetStaff (0)->m_keySigColor, expected[k]);
    }
    EXPECT_EQ (s.GetLine (2)->GetStaff (0)->GetKey(), 10);
}

// A repeated key goes while another measure is the current one: a key change of that measure
// at the same slot stays (the deletion once took it, working on the current measure).
TEST_F (LayoutTest, RepeatedKeyGoesAloneWhateverMeasureIsCurrent)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    AddKey (s, 0, 0);  // the opening key again: goes
    AddKey (s, 1, 10); // a change, at the same slot
    for (int current : { 1, 3 })
    {
        SCOPED_TRACE (current);
        s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
        CScoreItem* it = nullptr;
        EXPECT_FALSE (s.GetTrkBar (0, 0)->GetNextItem (it, KEYSIG_OBJ));
        it = nullptr;
        ASSERT_TRUE (s.GetTrkBar (0, 1)->GetNextItem (it, KEYSIG_OBJ));
        EXPECT_EQ (static_cast<CKeySig*> (it)->m_key, 10);
        EXPECT_EQ (+s.GetTrkBar (0, 2)->m_stickyKey, 10);
    }
}

// A courtesy width found while layout caches them is found again once the measure pass has
// deleted the warning key it counted (a stale one would keep the room of a deleted signature).
TEST_F (LayoutTest, CachedCourtesyWidthIsFoundAgainAfterTheMeasurePass)
{
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 4, false);
    AddKey (s, 1, 10);
    AddKey (s, 2, 10); // repeats the key in force: the measure pass deletes it
    CScoreItem* it = nullptr;
    ASSERT_TRUE (s.GetTrkBar (0, 2)->GetNextItem (it, KEYSIG_OBJ));
    static_cast<CKeySig*> (it)->SetKeyFlag (CKeySig::kWarning, true);
    const int bare = s.GetBar (3)->GetCourtesyWidth (LayoutContextOf (&s, &gScreenArtist, {}));
    const CCourtesyWidthCache cache;
    const int warned = s.GetBar (2)->GetCourtesyWidth (LayoutContextOf (&s, &gScreenArtist, {}));
    ASSERT_GT (warned, bare);
    s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
    it = nullptr;
    ASSERT_FALSE (s.GetTrkBar (0, 2)->GetNextItem (it, KEYSIG_OBJ));
    EXPECT_EQ (s.GetBar (2)->GetCourtesyWidth (LayoutContextOf (&s, &gScreenArtist, {})), bare);
}

// ---- vertical justification

TEST_F (LayoutTest, OverfullPageIsSqueezedUpNeverPushedDown)
{
    CScore s;
    s.m_engraver.linesPerPage = 6;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 3, 24, false);
    CPage* page = s.GetPage (0);
    ASSERT_GE (page->m_numLines, 2);
    // Room between systems beyond what the page holds.
    for (int k = 1; k < page->m_numLines; ++k)
        s.GetLine (page->m_topLine + k)->m_vOffset += 4000;
    page->LayoutLines (LayoutContextOf (page->m_pScore, &gScreenArtist, {}));
    CLine* last = s.GetLine (page->m_topLine + page->m_numLines - 1);
    const int limit = page->GetSystemsHeight() - 400;
    const int before = last->GetBottomExtent (LayoutContextOf (last->m_pScore, &gScreenArtist, {}));
    ASSERT_GT (before, limit) << "the page must overflow for this test";
    std::vector<int> offsets;
    for (int k = 1; k < page->m_numLines; ++k)
        offsets.push_back (s.GetLine (page->m_topLine + k)->m_vOffset);

    page->JustifyVertically (LayoutContextOf (page->m_pScore, &gScreenArtist, {}), true);

    int moved = 0;
    for (int k = 1; k < page->m_numLines; ++k)
    {
        const int now = s.GetLine (page->m_topLine + k)->m_vOffset;
        EXPECT_LE (now, offsets[(size_t) k - 1]) << "system " << k;
        moved += offsets[(size_t) k - 1] - now;
    }
    // The systems below the first take up half the overflow between them.
    EXPECT_GE (moved, (before - limit) / 2);
}
