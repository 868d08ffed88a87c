/*
 * Checks rests and multi-bar rests: where a new rest lands, where it is drawn, how drags move or
 * widen it, and what XML keeps. Single rests are made in a track bar, while copies read from XML
 * are built in zeroed buffers. There the whole record can be compared with the one written.
 */
#include <gtest/gtest.h>
#include "NoteFixture.h"
#include "items/CMultiRest.h"
#include "score/ConstructItem.h"

TEST (CRest, InsertedRestSnapsToTheMiddleUnlessFarAway)
{
    TNoteBar bar;
    struct Case { int clicked; int sPos; };
    // A click up to three positions from the middle gives 0. From four on the rest goes to 8 or -8
    // on the side clicked.
    for (auto c : { Case { 3, 0 }, Case { 4, 8 }, Case { -4, -8 }, Case { -3, 0 } })
    {
        auto* r = static_cast<CRest*> (bar.tb.CreateItem (REST_OBJ, 0));
        TInsertRecord rec;
        rec.sPos = c.clicked;
        rec.value = 3 - 7;
        r->IBarItemAt (rec);
        EXPECT_EQ (r->m_sPos, c.sPos) << c.clicked;
        EXPECT_EQ (r->GetNoteIndex(), 3);
    }
}

TEST (CRest, DrawPosition)
{
    TNoteBar bar;
    // Odd positions are drawn at the next even one away from the middle, 3 at 4 and -1 at -2.
    EXPECT_EQ (bar.Rest (3, 3)->GetDrawSPos(), 4);
    EXPECT_EQ (bar.Rest (3, -1)->GetDrawSPos(), -2);
    EXPECT_EQ (bar.Rest (1, 0)->GetDrawSPos(), 2);
}

TEST (CRest, DragStepNeverPassesTheTarget)
{
    TNoteBar bar;
    CRest* r = bar.Rest (3, 0);
    EXPECT_EQ (r->DragStep (0, 0), 0);
    EXPECT_EQ (r->m_sPos, 0);
    // The result is the step taken, and m_sPos moves by the same amount: 0 + 1 - 1 ends at 0.
    EXPECT_EQ (r->DragStep (-5, 2), 1);
    EXPECT_EQ (r->DragStep (5, -1), -1);
    EXPECT_EQ (r->m_sPos, 0);
}

TEST (CRest, XmlWritesPositionAlwaysAndLinksWhenSet)
{
    TNoteBar bar;
    CRest* r = bar.Rest (4, 0);
    juce::XmlElement e ("Rest");
    r->WriteXML (e);
    EXPECT_TRUE (e.hasAttribute ("sPos"));
    EXPECT_FALSE (e.hasAttribute ("slurIn"));

    r->m_linkFlags = CRest::kSlurIn | CRest::kBendOut;
    r->m_sPos = -3;
    juce::XmlElement e2 ("Rest");
    r->WriteXML (e2);
    alignas (8) uint8_t mem[256] = {};
    auto* back = static_cast<CRest*> (ConstructItem (REST_OBJ, mem));
    back->ReadXML (e2);
    EXPECT_EQ (back->m_linkFlags, CRest::kSlurIn | CRest::kBendOut);
    EXPECT_EQ (back->m_sPos, -3);
    EXPECT_EQ (back->GetNoteIndex(), 4);
    EXPECT_EQ (back->GetLength(), 26);
}

TEST (CMultiRest, DragKeepsWidthInRangeAndXmlRoundTrips)
{
    alignas (8) uint8_t mem[64] = {};
    auto* r = new (mem) CMultiRest();
    r->m_pctWidth = 50;
    // 16 units make one percent, so 160 adds 10. The width never falls below 10, and with 0 as the
    // first argument a negative distance widens.
    r->DragBy (100, 160, 0);
    EXPECT_EQ (r->m_pctWidth, 60);
    r->DragBy (100, -16000, 0);
    EXPECT_EQ (r->m_pctWidth, 10);
    r->DragBy (0, -160, 0);
    EXPECT_EQ (r->m_pctWidth, 20);
    r->DragBy (1, 0, 30);
    EXPECT_EQ (r->m_vOffset, -30);
    // At 50 percent half of 400 is left over, 100 on each side.
    EXPECT_EQ (CMultiRest::Inset (50, 400), 100);

    r->Set (CMultiRest::kShowRange, true);
    r->m_flags2 |= 1 << 3;
    juce::XmlElement e ("MultiRest");
    r->WriteXML (e);
    alignas (8) uint8_t mem2[64] = {};
    auto* back = static_cast<CMultiRest*> (ConstructItem (MULTIREST_OBJ, mem2));
    back->ReadXML (e);
    EXPECT_EQ (std::memcmp (mem + 8, mem2 + 8, 18), 0);
}
