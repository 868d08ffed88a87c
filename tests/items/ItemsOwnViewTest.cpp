// The marks stand where their own page and zoom put them: the place they are measured in names
// the page, whatever other score is active meanwhile.
#include <gtest/gtest.h>
#include <functional>
#include <iterator>
#include <memory>
#include "MarkItemsFixture.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CGrLine.h"
#include "items/CHarpPed.h"
#include "items/CHitPoint.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
// Inserts seven kinds of mark into bar 0, one after another, and measures each twice through the
// same place, before and after a second score at zoom 75 is activated. Both boxes must agree in
// position and size. The marks pile up in the bar as the loop goes on, since nothing takes them
// out again.
class ItemsOwnView : public MarkItemsFixture
{
};
} // namespace

TEST_F (ItemsOwnView, ABoxIsTheSameWhicheverScoreIsCurrent)
{
    BuildBars (2);
    // Kept as a number because an insertion moves the bar's records; the lambdas share it by
    // reference.
    const int slot = Notes (0)[1]->m_slot;
    struct Case
    {
        const char* name;
        std::function<CBarItem*()> insert;
    };
    const Case cases[] = {
        { "dynamic",
          [&] {
              CDynamic d;
              d.IBarItem (0, 480, slot);
              d.SetKind (6);
              return (CBarItem*) Insert (0, d);
          } },
        { "clef",
          [&] {
              CClef c;
              c.IBarItem (0, 480, slot);
              c.m_scalePos = -2;
              return (CBarItem*) Insert (0, c);
          } },
        { "expression",
          [&] {
              CExpression x;
              x.IBarItem (0, 480, slot);
              x.m_vOffset = -600;
              x.SetText ("cresc.");
              return (CBarItem*) Insert (0, x);
          } },
        { "harp pedals",
          [&] {
              CHarpPed h;
              h.IBarItem (0, 480, slot);
              h.m_vOffset = 900;
              h.m_data[0] = -1;
              return (CBarItem*) Insert (0, h);
          } },
        { "line",
          [&] {
              CGrLine l;
              l.IBarItem (0, 480, slot);
              l.m_startVOffset = l.m_endVOffset = -500;
              // The line runs from the second note at clock 480 to the fourth at 3 * 480 = 1440.
              // This slot is read at insertion time, after the earlier cases have changed the bar.
              l.m_endSlot = Notes (0)[3]->m_slot;
              l.m_penWidth = 16;
              return (CBarItem*) Insert (0, l);
          } },
        { "chord symbol",
          [&] {
              CChord c;
              c.IBarItem (0, 480, slot);
              c.m_root = 2;
              return (CBarItem*) Insert (0, c);
          } },
        { "hit point",
          [&] {
              CHitPoint hp;
              hp.IBarItem (0, 480, slot);
              hp.SetText ("Hit");
              return (CBarItem*) Insert (0, hp);
          } },
    };
    ASSERT_EQ (std::size (cases), 7u);
    CRecordingArtist artist (2000, 2000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drops the score left by the previous case, so the first box is measured without it.
        other.reset();
        CBarItem* item = c.insert();
        ASSERT_NE (item, nullptr);
        // Made after the insertion, which moves records, and kept across MakeOtherScore, so the
        // second box depends on what this place already names.
        const TItemPlace at = PlaceOf (ChainOf (*Bar (0)), &artist);
        const TRect own = item->GetRect (at);
        // Two boxes without height could agree and prove little.
        ASSERT_GT (own.h, 0);
        MakeOtherScore (75);
        const TRect there = item->GetRect (at);
        EXPECT_EQ (there.x, own.x);
        EXPECT_EQ (there.y, own.y);
        EXPECT_EQ (there.w, own.w);
        EXPECT_EQ (there.h, own.h);
    }
}
