/*
 * Tests hairpin records at two levels. The plain cases build a record in memory, or read one from
 * XML, and check its seven velocity values, text and glyph slots. The fixture cases build bars,
 * insert a hairpin, measure the system with a recording artist and then ask the item for points,
 * hits, drags or drawing. Measuring has to come before any question about positions, and the
 * recorded calls are cleared when only the drawing matters. Both levels start from the same small
 * record, which single cases then alter.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "MarkItemsFixture.h"
#include "app/Flags.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "items/TextItemDraw.h"
#include "score/ConstructItem.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{
std::vector<int> Values (const CHairpin& h) { return std::vector<int> (h.m_values, h.m_values + 7); }

// Owns the storage that a hairpin is read into, so the pointer from Read is good only while this
// object lives. A second Read reuses the same bytes and replaces the first hairpin. The buffer
// starts zeroed and has 64 bytes to spare past the record.
struct TReadHairpin
{
    alignas (8) uint8_t bytes[CHairpin::kLength + 64] {};
    CHairpin* Read (const juce::String& xml)
    {
        auto e = juce::parseXML (xml);
        EXPECT_NE (e, nullptr);
        // ConstructItem is given storage that already holds a base item. The status passed to it
        // must be the hairpin's, because the cast relies on getting that class.
        new (bytes) CBarItem();
        auto* h = static_cast<CHairpin*> (ConstructItem (HAIRPIN_OBJ, bytes));
        h->ReadXML (*e);
        return h;
    }
};

// Gives a hairpin that starts at slot 100 and ends at slot 900 of the same bar, since m_endBar
// counts bars from the start bar. Both vertical offsets are 50, so the opening begins at 100
// units.
CHairpin MakeHairpin (int type, bool both)
{
    CHairpin h;
    h.IBarItem (0, 0, 100);
    h.SetSubType (type);
    h.m_isBoth = both ? 1 : 0;
    h.m_topVOffset = h.m_botVOffset = 50;
    h.m_endBar = 0;
    h.m_endSlot = 900;
    // Has to follow the type and the both flag, because the velocities depend on them: rising for
    // type 0, falling for type 1, and up then down when both is set.
    h.SetDefaultVelocities();
    return h;
}

class HairpinTest : public MarkItemsFixture
{
protected:
    void TearDown() override
    {
        // These flags are global, so one left set by a drag test would change how later tests
        // behave.
        gFlags[kFlagOption] = gFlags[kFlagShift] = gFlags[kFlagDragging] = 0;
        MarkItemsFixture::TearDown();
    }
    // Tests go on with the returned pointer, because that is the item in the bar which gets
    // measured, drawn and dragged.
    CHairpin* Place (const CHairpin& h, int bar = 0)
    {
        CHairpin* p = Insert (bar, h);
        return p;
    }
};
} // namespace

TEST (HairpinRecord, DefaultVelocities)
{
    EXPECT_EQ (Values (MakeHairpin (0, false)), (std::vector<int> { 50, 60, 70, 80, 90, 100, 110 }));
    EXPECT_EQ (Values (MakeHairpin (1, false)), (std::vector<int> { 110, 100, 90, 80, 70, 60, 50 }));
    // A two-sided hairpin peaks at index 3, so it climbs only from 50 to 80 before it returns.
    EXPECT_EQ (Values (MakeHairpin (0, true)), (std::vector<int> { 50, 60, 70, 80, 70, 60, 50 }));
    EXPECT_EQ (MakeHairpin (0, false).m_hasDash, 1);
}

TEST (HairpinRecord, InterpolateValuesFromTheAnchors)
{
    CHairpin h = MakeHairpin (0, false);
    std::fill (h.m_values, h.m_values + 7, 0);
    h.m_values[0] = 40;
    h.m_values[6] = 100;
    // A one-sided hairpin uses only the first and last values as anchors. From 40 to 100 there are
    // six steps of (100 - 40) / 6 = 10, and the zeros between are overwritten.
    h.InterpolateValues();
    EXPECT_EQ (Values (h), (std::vector<int> { 40, 50, 60, 70, 80, 90, 100 }));

    CHairpin d = MakeHairpin (0, true);
    d.m_values[0] = 30;
    d.m_values[3] = 90;
    d.m_values[6] = 60;
    // With both sides the middle value is an anchor too, so each half has its own step: (90 - 30)
    // / 3 = 20 going up and (60 - 90) / 3 = -10 coming down.
    d.InterpolateValues();
    EXPECT_EQ (Values (d), (std::vector<int> { 30, 50, 70, 90, 80, 70, 60 }));
    // a fall truncates toward zero
    h.m_values[0] = 100;
    h.m_values[6] = 30;
    h.InterpolateValues();
    // Each value is the start plus i * -70 / 6, worked out from the anchor and not summed step by
    // step. For i = 1 the offset -11.67 becomes -11 and gives 89; for i = 4, -46.67 becomes -46
    // and gives 54. The last anchor is met exactly.
    EXPECT_EQ (Values (h), (std::vector<int> { 100, 89, 77, 65, 54, 42, 30 }));
}

TEST (HairpinRecord, FlipReversesValuesOfAOneSidedHairpin)
{
    CHairpin h = MakeHairpin (0, false);
    // An empty place is enough here, so the flip can be tested on a record that belongs to no bar.
    h.Flip (TItemPlace {});
    EXPECT_EQ (h.GetSubType(), 1);
    EXPECT_EQ (h.GetXMLName(), "Decrescendo");
    EXPECT_EQ (Values (h), (std::vector<int> { 110, 100, 90, 80, 70, 60, 50 }));
    // The default two-sided values are symmetric about index 3, so they read the same after the
    // flip.
    CHairpin both = MakeHairpin (0, true);
    both.Flip (TItemPlace {});
    EXPECT_EQ (Values (both), (std::vector<int> { 50, 60, 70, 80, 70, 60, 50 }));
}

TEST (HairpinRecord, XmlRoundTripOfATextHairpinWithGlyphs)
{
    CHairpin h = MakeHairpin (1, false);
    h.SetText ("decresc.");
    h.m_font = TFontInfo { 0, 11, 2, 0 };
    // The stored type is one more than the glyph kind, which leaves 0 for an empty slot: 7 reads
    // back as kind 6, 4 as kind 3, and the untouched slot 1 as -1.
    h.m_dynamicType[0] = 7;  // f
    h.m_dynamicType[2] = 4;  // p
    h.m_dynamicHOffset[2] = -30;
    h.m_endBar = 2;
    h.m_childOffsets[2] = 44;
    h.m_playType = 1;
    h.SetCtrlNum (11);
    auto e = Write (h);
    EXPECT_EQ (e->getTagName(), "Decrescendo");
    // One child element for each filled glyph slot; the empty slot 1 writes none.
    EXPECT_EQ (e->getNumChildElements(), 2);
    TReadHairpin r;
    CHairpin* back = r.Read (e->toString());
    EXPECT_TRUE (back->UsesText());
    EXPECT_EQ (back->GetText(), "decresc.");
    EXPECT_EQ (back->m_hasDash, 1) << "the dashes survive";
    EXPECT_EQ (back->GetGlyphKind (0), 6);
    EXPECT_EQ (back->GetGlyphKind (1), -1);
    EXPECT_EQ (back->GetGlyphKind (2), 3);
    // the font index is a run-time index: compare everything else byte for byte
    back->m_font = h.m_font;
    // The first 8 bytes are left out. From there on, a field that the writer or the reader drops
    // shows up as a difference, which is why so many fields get unusual values above.
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, h.Bytes() + 8, CHairpin::kLength - 8), 0);
}

TEST (HairpinRecord, ReaderRepairsBadValues)
{
    TReadHairpin r;
    // The glyph elements come out of order on purpose: the index attribute, not the position,
    // picks the slot.
    CHairpin* h = r.Read ("<Crescendo status=\"19\" type=\"0\" controller=\"300\" font=\"Nowhere,0,0\" "
                          "text=\"a text far longer than the thirty-one bytes the record keeps\">"
                          "<Dynamic index=\"3\" type=\"5\"/><Dynamic index=\"1\" type=\"40\"/>"
                          "<Dynamic index=\"2\" type=\"-2\"/><Dynamic index=\"0\" type=\"16\"/></Crescendo>");
    // Controller 300 is out of range and falls back to 7.
    EXPECT_EQ (h->m_controller, 7);
    EXPECT_EQ (h->m_font, gDefaultTextFont) << "a font of size 0 takes the default text font";
    // The text is cut to 31 characters, which leaves the last of the 32 bytes for the terminator
    // checked next.
    EXPECT_EQ (h->GetText().length(), 31);
    EXPECT_EQ (h->m_text[31], 0);
    // Type 16 is still accepted and becomes kind 15, while 40 and -2 on the other slots read as
    // empty.
    EXPECT_EQ (h->GetGlyphKind (0), 15);
    EXPECT_EQ (h->GetGlyphKind (1), -1) << "type 40 is none";
    EXPECT_EQ (h->GetGlyphKind (2), -1);
    // useText without a text is cleared
    TReadHairpin empty;
    EXPECT_FALSE (empty.Read ("<Crescendo status=\"19\" useText=\"1\"/>")->UsesText());
    EXPECT_FALSE (Write (*empty.Read ("<Crescendo status=\"19\" useText=\"1\"/>"))->hasAttribute ("useText"));
}

TEST_F (HairpinTest, GeometryClampsAnEndPastTheScoreWithoutStoringIt)
{
    BuildBars (2);
    CHairpin h = MakeHairpin (0, false);
    // Bar 5 lies past a score of two bars, so the end has to be pulled back to the last one.
    h.m_endBar = 5;
    h.m_endSlot = 200;
    CHairpin* p = Place (h);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    int x1, y, x2, top, bottom;
    p->GetPoints (FixturePlace (*Bar (0), &artist), &x1, &y, &x2, &top, &bottom);
    // The clamped end is slot 1023 of the bar one after the start, not the stored slot 200, which
    // belonged to the bar that isn't there.
    EXPECT_EQ (x2, score->GetBar (0)->GetSpanX (StaffOf (0), 1, 1023, 0, true));
    EXPECT_LT (top, y);
    EXPECT_GT (bottom, y);
    // The clamp applies to the computed points only; the record keeps the end it was given.
    EXPECT_EQ (p->m_endBar, 5);
    EXPECT_EQ (p->m_endSlot, 200);
}

TEST_F (HairpinTest, HitKindsAndRubberBand)
{
    BuildBars (1);
    CHairpin* p = Place (MakeHairpin (0, false));
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    int x1, y, x2, top, bottom;
    p->GetPoints (FixturePlace (*Bar (0), &artist), &x1, &y, &x2, &top, &bottom);
    // Kind 0 is the start handle, 100 the open end at either line, and -32767 the body. The fourth
    // point lies on the centre line three quarters along, between the lines, and still counts as a
    // hit.
    struct Case
    {
        TPoint pt;
        bool hit;
        int kind;
    } cases[] = {
        { { x1, y }, true, 0 },
        { { x2, top }, true, 100 },
        { { x2, bottom }, true, 100 },
        { { (x1 + 3 * x2) / 4, y }, true, -32767 },
        { { (x1 + x2) / 2, top - 20 }, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pt.x << "," << c.pt.y);
        THitInfo hit {};
        // A value that no case expects, so a hit that forgets to set the kind fails.
        hit.kind = 12345;
        EXPECT_EQ (p->HitTest (FixturePlace (*Bar (0), &artist), c.pt, hit), c.hit);
        if (c.hit)
        {
            EXPECT_EQ (hit.kind, c.kind);
        }
    }
    // a band over the open end's lines selects; one inside the wedge, touching no line, does not
    EXPECT_TRUE (p->IsInRect (FixturePlace (*Bar (0), &artist), { x2 - 4, top - 2, 8, 6 }));
    // Near the open end the lines stand almost half the opening from the centre, and this band
    // reaches only a sixth. With an opening of 30 pixels the lines are about 15 away and the band
    // ends at 5.
    const int inner = (bottom - top) / 6;
    EXPECT_FALSE (p->IsInRect (FixturePlace (*Bar (0), &artist), { x2 - 6, y - inner, 4, 2 * inner }));
    TPoint c[4];
    // A one-sided wedge has three corners: the tip first, then the ends of the open side. The
    // fourth element of the array stays unused here.
    ASSERT_EQ (p->GetCorners (FixturePlace (*Bar (0), &artist), c), 3);
    EXPECT_EQ (c[0].x, x1);
    EXPECT_EQ (c[1].y, top);
}

TEST_F (HairpinTest, DraggingACornerPastTheCentreNeverInvertsTheOpening)
{
    BuildBars (1);
    // Covers both types, the start, body and open-end handles, movement both ways, and the option
    // and dragging flags. Each distance is far larger than the opening of 100 units.
    struct Case
    {
        int type, kind, dy;
        bool option, dragging;
    } cases[] = {
        { 0, 100, 300, false, true }, { 0, 100, -300, false, true }, { 1, 100, 300, false, true },
        { 0, 1, -400, true, false },  { 0, 100, -400, true, false }, { 0, 0, 500, false, false },
        { 1, 0, 500, false, false },  { 0, 1, 500, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " kind " << c.kind << " dy " << c.dy);
        // Each case gets a new hairpin and deletes it at the end, so no offsets carry over.
        CHairpin* p = Place (MakeHairpin (c.type, false));
        p->BeginDrag();
        // The distance arrives as five moves, 300 as five of 60, so later moves start from
        // whatever opening the earlier ones left.
        for (int i = 0; i < 5; ++i)
            p->DragBy (score.get(), c.kind, 0, c.dy / 5, c.option, false, c.dragging);
        p->EndDrag (score.get());
        // The two offsets run in opposite directions from the centre, so their sum is the opening.
        // Zero means closed, and a negative sum would mean crossed lines.
        EXPECT_GE (p->m_topVOffset, -p->m_botVOffset);
        EXPECT_GE (p->m_topVOffset + p->m_botVOffset, 0);
        p->Delete (nullptr);
    }
}

// While the page view drags an item, the item drawn is marked where it would land: at the
// clock of the drag's place, on its staff; no other item and no drawing without a drag is.
TEST_F (HairpinTest, TheDraggedItemShowsItsDropMarkerAtTheDragsPlace)
{
    BuildBars (1);
    CHairpin* p = Place (MakeHairpin (0, false));
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    TDragInfo drag;
    drag.hit.part = 0;
    drag.at.m_pItem = p;
    drag.at.m_pBar = score->GetBar (0);
    drag.at.m_pStaff = StaffOf (0);
    drag.at.m_clock = 960;
    // The pointer is put 100 pixels above the staff's first line, which makes "toward the staff"
    // mean a larger y below.
    drag.at.m_point = { 300, StaffOf (0)->GetStaffY (score->GetBar (0)->GetPage(), 0) - 100 };
    // Stays set for the rest of the test, so the later cases without an arrow depend on the drag's
    // item and on the context alone.
    gFlags[kFlagDragging] = 1;
    TDrawContext dc = ViewIn (0, artist);
    dc.drag = &drag;
    p->DrawAll (dc);
    const auto arrows = artist.Calls ("DrawArrow");
    ASSERT_EQ (arrows.size(), 1u);
    // The arrow's x comes from the clock, turned into a slot and then into a position on the
    // staff, and not from the pointer's x of 300.
    EXPECT_NEAR (arrows[0].args[0], score->GetBar (0)->SlotToX (score->GetBar (0)->ClockToSlot (960, true), StaffOf (0)), 0.5);
    EXPECT_NEAR (arrows[0].args[1], drag.at.m_point.y + 2.0f * StaffOf (0)->GetSpaceSize (score.get(), 0), 0.5)
        << "two spaces toward the staff";

    drag.at.m_pItem = nullptr; // another item is dragged
    artist.Clear();
    p->DrawAll (dc);
    EXPECT_TRUE (artist.Calls ("DrawArrow").empty());
    drag.at.m_pItem = p;
    dc.drag = nullptr;
    artist.Clear();
    p->DrawAll (dc);
    EXPECT_TRUE (artist.Calls ("DrawArrow").empty());
}

TEST_F (HairpinTest, HorizontalDragsFollowThePointerOneToOne)
{
    BuildBars (1);
    CHairpin* p = Place (MakeHairpin (0, false));
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    p->BeginDrag();
    // The moves are increments, so 30 and then 20 must add up to 50 at the end, with the start
    // left alone.
    p->DragBy (score.get(), 100, 30, 0, false, false, false);
    p->DragBy (score.get(), 100, 20, 0, false, false, false);
    p->EndDrag (score.get());
    EXPECT_EQ (p->m_endHOffset, 50);
    EXPECT_EQ (p->m_startHOffset, 0);

    // in a linked part the end handle adds its movement once
    score->m_pMainScore = score.get();
    p->BeginDrag();
    p->DragBy (score.get(), 100, 30, 0, false, false, false);
    p->DragBy (score.get(), 100, 20, 0, false, false, false);
    p->EndDrag (score.get());
    score->m_pMainScore = nullptr;
    // In a part the movement goes to the child offsets, again 30 + 20 = 50, while the end offset
    // keeps the 50 from the first drag.
    EXPECT_EQ (p->m_childOffsets[2], 50);
    EXPECT_EQ (p->m_endHOffset, 50);
}

TEST_F (HairpinTest, TextHairpinDrawsDashesToItsEnd)
{
    BuildBars (2);
    CHairpin h = MakeHairpin (0, false);
    h.SetText ("cresc.");
    h.m_font = gDefaultTextFont;
    h.m_endBar = 1;
    h.m_endSlot = 512;
    CHairpin* p = Place (h);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    // Drops whatever measuring recorded, so the counts below come from Draw alone.
    artist.Clear();
    p->Draw (ViewIn (0, artist));
    ASSERT_EQ (artist.Calls ("TextLeft").size(), 1u);
    const auto dashes = artist.Calls ("DrawLine");
    ASSERT_GT (dashes.size(), 3u);
    int x1, y, x2, top, bottom;
    p->GetPoints (FixturePlace (*Bar (0), &artist), &x1, &y, &x2, &top, &bottom);
    // The dash width has to be taken in the hairpin's own font, or the limits below would not fit
    // what was drawn. The floor of 1 keeps them usable if the width comes out as 0.
    TextItemDraw::SelectFont (artist, score.get(), p->m_font);
    const int w = std::max (1, artist.GetStrWidth (juce::String ("-")));
    // Dashes come in whole steps, so the last one need not end exactly at x2. With a dash 4 wide
    // and x2 at 500, its end may lie from just past 486 up to 504.
    EXPECT_LE (dashes.back().args[2], x2 + w);
    EXPECT_GT (dashes.back().args[2], x2 - 3 * w - 2);

    p->m_hasDash = 0;
    artist.Clear();
    p->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Calls ("DrawLine").empty()) << "without hasDash the hairpin ends at its text";
}

TEST_F (HairpinTest, ValuePointsSpanTheMeasures)
{
    BuildBars (2);
    CHairpin h = MakeHairpin (0, false);
    h.m_clock = 480;
    h.m_endBar = 1;
    h.m_endSlot = 0;
    int start, clocks[7], values[7];
    h.GetValuePoints (*score->GetBar (0), &start, clocks, values);
    EXPECT_EQ (start, 480);
    // Clocks count on from the start of the first bar, so an end in the next bar adds the whole
    // length of the first.
    EXPECT_EQ (clocks[6], score->GetBar (0)->GetTotalClocks() + score->GetBar (1)->SlotToClock (0));
    // The seven points are evenly spaced, which puts index 3 halfway. A start of 480 and an end of
    // 4320 would give 2400.
    EXPECT_EQ (clocks[3], start + (clocks[6] - start) / 2);
    EXPECT_EQ (values[6], 110);
}

// A dynamic in a later measure of the system is measured where it stands, in its own measure:
// the wedge stops short of it there, not at the place it would have in the first measure.
TEST_F (HairpinTest, AWedgeStopsBeforeADynamicOfItsLastMeasure)
{
    BuildBars (2);
    CHairpin h = MakeHairpin (0, false);
    h.m_endBar = 1;
    h.m_endSlot = 900;
    CHairpin* p = Place (h);
    // The dynamic takes the clock and slot of the third note, so it stands well inside the second
    // bar and before the hairpin's end at slot 900.
    CNote* n = Notes (1)[2];
    CDynamic d;
    d.IBarItem (0, n->m_clock, n->m_slot);
    d.SetKind (4);
    auto* dyn = Insert (1, d);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    // Two places are needed: the hairpin is measured from its start bar, the dynamic from the bar
    // that holds it.
    const TItemPlace at = PlaceOf (ChainOf (*Bar (0)), &artist);
    TItemPlace inOwn = PlaceOf (ChainOf (*Bar (1)), &artist);
    const TRect box = dyn->GetRect (inOwn);
    ASSERT_GT (box.w, 0);
    int x1, y, x2, top, bottom;
    p->GetPoints (at, &x1, &y, &x2, &top, &bottom);
    // The dynamic has to overlap the opening in height. Otherwise the wedge would have nothing to
    // avoid, and the checks on x2 would prove nothing.
    ASSERT_GE (box.y + box.h, top);
    ASSERT_LE (box.y, bottom);
    EXPECT_LT (x2, box.x);
    EXPECT_GT (x2, score->GetBar (1)->GetLeft()) << "the wedge reaches into its last measure";
}
