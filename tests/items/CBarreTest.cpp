// Barres: numerals and prefixes, the fraction, the minimum length, XML and older records.
#include <gtest/gtest.h>
#include <cstring>
#include "SpannerFixture.h"
#include "drawing/CRecordingArtist.h"
#include "formats/CChunkFile.h"
#include "items/CBarre.h"
#include "support/TestDocumentHost.h"
#include "score/ConstructItem.h"
#include "score/TInsertRecord.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{
// Checks barres in three forms: a bare CBarre on the stack for text and XML, a barre inserted into
// a built score for drawing, hits and drags, and raw bytes overlaid with a CBarre for ConvertOld.
// The score tests build the bars first, insert the barre through the fixture's helper, then
// measure bar 0 with a recording artist before they ask for points or hits. Text and line checks
// read back what that artist recorded. A current record is 92 bytes, and the older ones must grow
// to that size.
class BarreTest : public SpannerFixture
{
protected:
    // IBarItemAt works out an end of its own from the start slot, so SetEnd has to come after it
    // or the requested end would be overwritten.
    CBarre* Barre (int slot, int endSlot)
    {
        auto* b = static_cast<CBarre*> (Bar (0)->CreateItem (BARRE_OBJ, 0, true));
        TInsertRecord rec;
        rec.slot = slot;
        b->IBarItemAt (rec);
        b->SetEnd (0, endSlot, 0);
        return b;
    }
};
} // namespace

TEST (Barre, NumeralsAndPrefixes)
{
    struct Case { int fret; const char* text; };
    // The list favours numerals with subtractive parts (IV, IX, XIV, XIX, XXIV), where a purely
    // additive conversion would go wrong. Fret 0 has no numeral and gives an empty text.
    const Case cases[] = { { 0, "" }, { 1, "I" }, { 3, "III" }, { 4, "IV" }, { 5, "V" }, { 8, "VIII" },
                           { 9, "IX" }, { 14, "XIV" }, { 19, "XIX" }, { 24, "XXIV" }, { 31, "XXXI" } };
    for (const auto& c : cases)
        EXPECT_EQ (CBarre::RomanFret (c.fret), c.text) << c.fret;
    CBarre b;
    EXPECT_EQ (b.GetLength(), 92);
    b.SetPrefixStyle (2);
    b.SetFret (2);
    EXPECT_EQ (b.GetText(), "CII");
    // With fret 0 the numeral is empty, so style 1 leaves just its prefix "B".
    b.SetPrefixStyle (1);
    b.SetFret (0);
    EXPECT_EQ (b.GetText(), "B");
    b.SetPrefixStyle (0);
    b.SetFret (7);
    EXPECT_EQ (b.GetText(), "VII");
}

TEST (Barre, NewBarreAndXml)
{
    CTestDocumentHost host; // the palettes' tool
    CBarre b;
    b.m_barreFlags = 0x0205; // bits the initialisation keeps
    host.tool.toolExtra = 0;
    TInsertRecord rec;
    rec.slot = 900;
    rec.sPos = -6;
    b.IBarItemAt (rec);
    EXPECT_EQ (b.m_amount, 3);
    EXPECT_EQ (b.m_endBar, 1);
    // The default end lies 256 slots after the start: 900 + 256 = 1156 passes the 1024 slots of a
    // bar, so the end becomes slot 132 of the next bar and m_endBar is 1.
    EXPECT_EQ (b.m_endSlot, 900 + 256 - 1024);
    EXPECT_EQ (b.m_txVOffset, -37);
    EXPECT_EQ (b.GetFret(), 1);
    EXPECT_TRUE (b.ShowsBrackets());
    EXPECT_TRUE (b.ShowsText());
    EXPECT_EQ (b.GetLineType(), 1);
    EXPECT_EQ (b.GetPrefixStyle(), 1);
    // 0x0205 has 5 in its low three bits, and these must survive the insertion that sets the other
    // options.
    EXPECT_EQ (b.m_barreFlags & 7, 5);

    b.SetFret (12);
    b.SetLineType (2);
    b.SetShowBrackets (false);
    juce::XmlElement e ("Barre");
    b.WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("fret"), 12);
    EXPECT_EQ (e.getIntAttribute ("lineType"), 2);
    EXPECT_EQ (e.getIntAttribute ("style"), 1);
    // An option that is off leaves no attribute, so the flags comparison below holds only if a
    // missing attribute reads as off.
    EXPECT_FALSE (e.hasAttribute ("showBrackets"));
    EXPECT_TRUE (e.hasAttribute ("showText"));
    CBarre back;
    back.ReadXML (e);
    EXPECT_EQ (back.CalcLength(), 92);
    EXPECT_EQ (back.m_barreFlags & ~7, b.m_barreFlags & ~7);
    EXPECT_EQ (back.m_endSlot, b.m_endSlot);
}

TEST_F (BarreTest, ShortBarresDrawTheMinimumWithoutStoringIt)
{
    Build ({ { { 0, 3, 0 }, { 960, 3, 0 } } }, 4, 100);
    // 100 to 120 is 20 slots, below the minimum of 80, so the shape must end at slot 180 while
    // m_endSlot stays 120.
    CBarre* b = Barre (100, 120);
    b->SetLineType (0);
    CRecordingArtist artist (800, 400);
    MeasureWith (0, artist);
    TPoint pts[3];
    b->CalcShape (FixturePlace (*Bar (0), &artist), pts);
    EXPECT_EQ (pts[2].x, score->GetBar (0)->SlotToXOffset (StaffOf (0), 180, 0));
    EXPECT_EQ (b->m_endSlot, 120);
    b->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Texts().contains ("BI"));
    EXPECT_TRUE (artist.Calls ("DrawLine").empty()); // 80 slots: text, no line
    EXPECT_EQ (b->m_endSlot, 120);

    artist.Clear();
    b->SetEnd (0, 180, 0);
    b->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Calls ("DrawLine").empty()); // exactly 80 slots

    artist.Clear();
    b->SetEnd (0, 900, 0);
    // Amount 3 draws 1/2 as three separate texts, with "_" as the fraction's bar; amount 5 further
    // down draws 5/6.
    b->m_amount = 3;
    b->Draw (ViewIn (0, artist));
    // the line and the closing hook; the fraction 1/2 before the text
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 2u);
    const auto texts = artist.Texts();
    EXPECT_TRUE (texts.contains ("1"));
    EXPECT_TRUE (texts.contains ("_"));
    EXPECT_TRUE (texts.contains ("2"));

    artist.Clear();
    b->m_amount = 5;
    b->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Texts().contains ("5"));
    EXPECT_TRUE (artist.Texts().contains ("6"));
}

TEST_F (BarreTest, HitsAndDrags)
{
    Build ({ { { 0, 3, 0 }, { 960, 3, 0 } } }, 4, 100);
    CBarre* b = Barre (100, 900);
    CRecordingArtist artist (800, 400);
    MeasureWith (0, artist);
    TPoint start, end;
    b->GetEndPoints (FixturePlace (*Bar (0), &artist), start, end);
    TDragInfo drag; // its hit is the last one the hit test found
    ASSERT_TRUE (b->HitTest (FixturePlace (*Bar (0), &artist), TPoint { start.x + 1, start.y - 1 }, drag.hit));
    EXPECT_EQ (drag.hit.kind, 0);
    ASSERT_TRUE (b->HitTest (FixturePlace (*Bar (0), &artist), TPoint { start.x + (end.x - start.x) / 2, start.y }, drag.hit));
    EXPECT_EQ (drag.hit.kind, -0x7fff);
    ASSERT_TRUE (b->HitTest (FixturePlace (*Bar (0), &artist), end, drag.hit));
    EXPECT_EQ (drag.hit.kind, 100);
    // The first drag below still works on the end hit, so this miss has to leave kind 100 in
    // drag.hit.
    EXPECT_FALSE (b->HitTest (FixturePlace (*Bar (0), &artist), TPoint { start.x - 5, start.y }, drag.hit));

    drag.dx = 12;
    drag.dy = 30;
    b->DragBy (drag);
    EXPECT_EQ (b->m_endHOffset, 12);
    EXPECT_EQ (b->m_startHOffset, 0);
    drag.hit.kind = -0x7fff;
    b->DragBy (drag);
    EXPECT_EQ (b->m_startHOffset, 12);
    // Two drags of dy 30 leave 30 and not 60: they do not both move the end vertically.
    EXPECT_EQ (b->m_endVOffset, 30);
}

TEST (Barre, OlderRecordsConvertTheirFlags)
{
    alignas (8) uint8_t room[512] {};
    // 84 bytes; conversion adds 8, so the buffer must be larger than the old record.
    const int oldLength = 40 + 10 + 32 + 2;
    room[10] = BARRE_OBJ;
    room[45] = 4;   // subType, cleared
    room[48] = 0, room[49] = 120; // txVOffset
    room[82] = 0x21;              // old first byte
    room[83] = 0x86;              // old second byte
    auto* b = static_cast<CBarre*> (ConstructItem (BARRE_OBJ, room));
    b->SetLength (oldLength);
    const int saved = gFileVersion;
    gFileVersion = 1100;
    b->ConvertOld();
    gFileVersion = saved;
    EXPECT_EQ (b->GetLength(), 92);
    // Worked through: 0x21 gives 0x08 | 0x01 = 0x09, and 0x86 gives 0xC0 | 0x01 = 0xC1, so the
    // converted flags are 0xC109.
    const uint8_t low = (uint8_t) ((0x21 << 3) | (0x21 >> 5));
    const uint8_t high = (uint8_t) (((0x86 >> 1) & 0x1C) | (0x86 << 5) | ((0x86 >> 5) & 2) | (0x86 >> 7));
    EXPECT_EQ (b->m_barreFlags, (uint16_t) (low | (high << 8)));
    EXPECT_EQ (b->m_subType, 0);
    // The stored 120 scales by 25/6 to 500, then the conversion takes off 32.
    EXPECT_EQ (b->m_txVOffset, 500 - 32);
    EXPECT_EQ (b->m_childOffsets[3], 0);

    // version 1023: no playback record stored
    alignas (8) uint8_t old[512] {};
    old[10] = BARRE_OBJ;
    // Without the 32 playback bytes the flags follow directly at 40 + 10, and the record of 52
    // bytes has to grow by 40.
    old[50] = 0x21;
    auto* o = static_cast<CBarre*> (ConstructItem (BARRE_OBJ, old));
    o->SetLength (52);
    gFileVersion = 1023;
    o->ConvertOld();
    gFileVersion = saved;
    EXPECT_EQ (o->GetLength(), 92);
    EXPECT_EQ (o->m_barreFlags & 0xff, low);
}
