/*
 * Tests how the gaps of a voice are found and filled with rests, and how stems and tuplet clocks
 * are repaired. A gap test places notes, asks FindGaps for the open clocks or lets FillGaps insert
 * rests, then reads the result back. Note values are indexes: 3 is a quarter of 480 clocks, and
 * each step up halves the length.
 */
#include "TrkBarRests.h"
#include "drawing/CArtist.h"
#include "items/CRest.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CBar.h"
#include "score/TLayoutContext.h"
#include "score/TVoiceRange.h"

namespace
{
using Rests = TrkBarPassTest;
using Repair = TrkBarPassTest;
} // namespace

// A voice without any item counts as success and stays empty; no rest is made for the whole
// measure.
TEST_F (Rests, EmptyStreamGetsNone)
{
    ASSERT_TRUE (Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 0, false, true, 32767));
    EXPECT_TRUE (RestsOf (Bar (0)).empty());
}

TEST_F (Rests, FinalGapOffByOneFromTripletsStartsOnTheEvenClock)
{
    Note (0, 239, 0, 71); // ends at 719
    std::vector<TGap> gaps;
    ASSERT_EQ (Bar (0)->FindGaps ({ 0, 0 }, gaps, 32767, 32767), 2);
    EXPECT_EQ (gaps[0].start, 0);
    EXPECT_EQ (gaps[0].end, 239); // between items nothing is adjusted
    // A start at 719 would leave an odd 1201 clocks, while 720 leaves 1200, the length of a half
    // and an eighth.
    EXPECT_EQ (gaps[1].start, 720);
    EXPECT_EQ (gaps[1].end, 1920);
}

TEST_F (Rests, SixEightFillsByDottedQuarters)
{
    CBar* bar = score->GetBar (0);
    bar->m_meter.topNum = 6;
    bar->m_meter.botNum = 8;
    bar->m_meter.Recalc();
    ASSERT_EQ (bar->GetBarClocks(), 1440);
    CNote* n = Note (0, 0, 0, 71);
    n->SetNumDots (1);
    ASSERT_TRUE (Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 0, false, false, 32767));
    // The note takes 720 of the 1440 clocks, and the other half becomes one dotted quarter, not a
    // quarter and an eighth.
    ExpectRests (Bar (0), { { 720, 3, 1 } });
}

TEST_F (Rests, RestOfTheUpperVoiceStaysClearOfTheLowerVoice)
{
    Note (0, 0, 3, 74, 0, 1); // voice 1 reaches position 3
    Note (0, 480, 2, 72, 0, 1);
    Note (0, 480, 6, 79, 0, 0);
    Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 0, false, false, 32767);
    // The pointer starts on the first item, so a missing rest at clock 0 fails the status check
    // below instead of leaving it null.
    auto* rest = static_cast<CRest*> (Bar (0)->GetFirstItem());
    for (CScoreItem* it = nullptr; Bar (0)->GetNextRestSV (it, { 0, 0 });)
        if (static_cast<CRest*> (it)->GetClock() == 0)
            rest = static_cast<CRest*> (it);
    ASSERT_EQ (rest->GetStatus(), REST_OBJ);
    EXPECT_LE (rest->m_sPos, 9);
    EXPECT_GE (rest->m_sPos, 3 + 3); // beyond the margin of the head at 3
}

TEST_F (Repair, OneVoiceKeepsItsStems)
{
    // Both stems point against the usual direction for their height, so a pass that worked on a
    // single voice would change the bytes.
    Note (0, 0, 4, 77)->SetStemUp (true);
    Note (0, 480, -4, 64)->SetStemUp (false);
    const auto before = BytesOf (Bar (0));
    Bar (0)->RedoStems (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), 0, false);
    EXPECT_EQ (BytesOf (Bar (0)), before);
}

TEST_F (Repair, ClockPassRunsOnlyForAMarkedTuplet)
{
    for (bool marked : { false, true })
    {
        SCOPED_TRACE (marked);
        MakeBars (1);
        Note (0, 0, 0, 71);
        CNote* second = Note (0, 700, 0, 71);
        second->m_slot = 300;
        auto* t = static_cast<CTuplet*> (Bar (0)->CreateItem (TUPLET_OBJ, 0, true));
        t->IBarItem (0, 0, 0);
        t->m_tupletTop = 3;
        t->m_tupletBot = 2;
        t->m_endSlot = 300;
        if (marked)
            t->m_staffByte |= 1;
        Bar (0)->RepairBeams (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), 0);
        // Three quarters in the time of two give 960 / 3 = 320 clocks each, which is where the
        // second note goes once bit 0 of m_staffByte is set. Its slot 300 equals the tuplet's end
        // slot, so it still belongs to the tuplet.
        EXPECT_EQ (Notes (0)[1]->GetClock(), marked ? 320 : 700);
    }
}

// More gaps in a measure than a fixed table of 128 holds: a 32nd note every 16th of a
// 200/16 measure leaves 200 gaps, each filled with a 32nd rest.
TEST_F (Rests, EveryGapOfAMeasureWithHundredsOfGapsIsFilled)
{
    SetMeter (0, 200, 16);
    ASSERT_EQ (Bar (0)->GetBarClocks(), 24000);
    for (int c = 0; c < 24000; c += 120)
        Note (0, c, 0, 71, 0, 0, 6);
    std::vector<TGap> gaps;
    ASSERT_EQ (Bar (0)->FindGaps ({ 0, 0 }, gaps, 32767, 32767), 200);
    EXPECT_EQ (gaps.back().start, 23940);
    EXPECT_EQ (gaps.back().end, 24000);
    ASSERT_TRUE (Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 0, false, false, 32767));
    const auto rests = RestsOf (Bar (0));
    ASSERT_EQ (rests.size(), 200u);
    for (size_t i = 0; i < rests.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rests[i].clock, (int) i * 120 + 60);
        EXPECT_EQ (rests[i].index, 6);
    }
}

// One gap needing more rests than a fixed 64 a gap: after a 16th in 200/16, a 16th rest and
// then 99 eighth rests fill the measure to its end.
TEST_F (Rests, AGapNeedingHundredsOfRestsIsFilledToTheEnd)
{
    SetMeter (0, 200, 16);
    Note (0, 0, 0, 71, 0, 0, 5);
    ASSERT_TRUE (Bar (0)->FillGaps (LayoutContextOf (Bar (0)->m_pScore, &gScreenArtist, {}), { 0, 0 }, 0, false, false, 32767));
    const auto rests = RestsOf (Bar (0));
    ASSERT_EQ (rests.size(), 100u);
    // After the note 23880 clocks are open: 120 for the first rest and 99 times 240 for the
    // eighths, the last of them starting at 23760.
    EXPECT_EQ (rests[0].clock, 120);
    EXPECT_EQ (rests[0].index, 5);
    int end = 0;
    for (const R& r : rests)
        end = std::max (end, r.clock + (r.index == 5 ? 120 : 240));
    EXPECT_EQ (end, 24000);
    EXPECT_EQ (rests.back().clock, 23760);
    EXPECT_EQ (rests.back().index, 4);
}
