/*
 * Builds ottava records and checks their old-record conversion, XML round trip, drawing, hit
 * testing and dragging. The record tests work on an ottava alone, while the fixture tests lay out
 * bars, insert one and use the pointer that comes back. Drawing goes to a recording artist, whose
 * captured lines, paths and glyphs are then counted or compared. A drag runs as BeginDrag, DragBy,
 * EndDrag, steered by the hit kind and the pointer position in a TDragInfo.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "MarkItemsFixture.h"
#include "formats/CChunkFile.h"
#include "items/COttava.h"
#include "score/ConstructItem.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{

// endBar counts measures from the ottava's own, so 0 ends it in the measure where it starts.
// vOffset goes both to the item and to its per-line offsets, so all segments start at the same
// height.
COttava MakeOttava (int type, int slot, int vOffset, int endBar, int endSlot, bool brackets)
{
    COttava o;
    o.IBarItem (0, 0, slot);
    o.SetSubType (type);
    o.m_vOffset = (int16_t) vOffset;
    o.ResetLineOffsets (vOffset);
    o.m_endBar = (int16_t) endBar;
    o.m_endSlot = (int16_t) endSlot;
    o.m_pitchOffset = (int16_t) COttava::PitchOffsetOfType (type);
    o.Set (COttava::kShowVA, true);
    o.Set (COttava::kShowBrackets, brackets);
    o.Set (COttava::kDashed, true);
    return o;
}

class OttavaTest : public MarkItemsFixture
{
};
} // namespace

TEST (OttavaRecord, OlderRecordsTakeThePitchOffsetOfTheirType)
{
    // These globals outlive the test, so they are put back at the end. The loop uses EXPECT rather
    // than ASSERT, so a failed type still reaches the restore.
    const int saved = gFileVersion;
    const uint8_t savedMac = gMacFile;
    gFileVersion = 1300;
    gMacFile = 0;
    for (int type = 0; type < 4; ++type)
    {
        COttava o;
        o.SetSubType (type);
        o.m_pitchOffset = 0x3412; // whatever the old record held
        o.ConvertOld();
        const int expected[4] = { 12, -12, 24, -24 };
        EXPECT_EQ (o.m_pitchOffset, expected[type]) << type;
    }
    gFileVersion = saved;
    gMacFile = savedMac;
}

TEST (OttavaRecord, XmlRoundTripAndLineOffsets)
{
    COttava o = MakeOttava (2, 300, -600, 3, 512, true);
    o.Set (COttava::kCourtesy, true);
    o.m_lineXOffsets[2] = 40;
    o.SetLineVOffset (2, -700);
    o.m_endClock = 960;
    auto e = std::make_unique<juce::XmlElement> (o.GetXMLName());
    o.WriteXML (*e);
    EXPECT_EQ (e->getTagName(), "Ottava");
    alignas (8) uint8_t bytes[COttava::kLength] {};
    new (bytes) CBarItem();
    auto* back = static_cast<COttava*> (ConstructItem (OTTAVA_OBJ, bytes));
    back->ReadXML (*juce::parseXML (e->toString()));
    // The first 8 bytes are left out of the comparison; everything after them must match,
    // including the line offsets and the end clock.
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, o.Bytes() + 8, COttava::kLength - 8), 0);
    // segments past the fifteenth share its offsets
    o.SetLineVOffset (15, -900);
    EXPECT_EQ (o.GetLineVOffset (15), -900);
    EXPECT_EQ (o.GetLineVOffset (22), -900);
    EXPECT_EQ (o.GetLineVOffset (0), -600);
}

TEST_F (OttavaTest, An8vbHooksTowardsTheStaff)
{
    BuildBars (2);
    struct Case
    {
        int vOffset;
        bool up;
    } cases[] = { { 600, true }, { -600, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.vOffset);
        COttava* o = Insert (0, MakeOttava (1, 100, c.vOffset, 0, 900, true));
        CRecordingArtist artist (800, 600);
        const TDrawContext dc = DrawIn (0, artist);
        // Drops whatever DrawIn recorded, so the counts below cover this ottava's own Draw alone.
        artist.Clear();
        o->Draw (dc);
        const auto lines = artist.Calls ("DrawLine");
        ASSERT_EQ (lines.size(), 2u);
        const auto& hook = lines[1];
        EXPECT_EQ (hook.args[0], hook.args[2]) << "the hook is vertical";
        // Y grows downwards: a hook that ends at a smaller y than it starts points up, towards a
        // staff above it.
        if (c.up)
            EXPECT_LT (hook.args[3], hook.args[1]);
        else
            EXPECT_GT (hook.args[3], hook.args[1]);
        EXPECT_EQ (artist.Calls ("StrokePath").size(), 1u);
        EXPECT_EQ (Glyphs (artist)[0].text, CharString (0xE512));
        // The next case inserts into the same bar, so this ottava must go first.
        o->Delete (nullptr);
    }
}

TEST_F (OttavaTest, WithoutBracketsOnlyTheSignIsDrawnOnEverySystem)
{
    // One bar per system, so an ottava ending two measures on crosses three systems and needs
    // three signs.
    BuildBars (3, 1);
    ASSERT_NE (score->GetBar (0)->GetLine(), score->GetBar (1)->GetLine());
    for (bool brackets : { false, true })
    {
        SCOPED_TRACE (brackets);
        COttava* o = Insert (0, MakeOttava (0, 100, -600, 2, 300, brackets));
        CRecordingArtist artist (1600, 1600);
        const TDrawContext dc = DrawIn (0, artist);
        artist.Clear();
        o->DrawAll (dc);
        int signs = 0;
        for (const auto& g : Glyphs (artist))
            signs += g.text == CharString (0xE511) ? 1 : 0;
        EXPECT_EQ (signs, 3) << "one sign per system";
        // The dashed line is recorded as a stroked path, which appears only with brackets.
        EXPECT_EQ (artist.Calls ("StrokePath").empty(), ! brackets);
        o->Delete (nullptr);
    }
}

TEST_F (OttavaTest, ContinuationSegmentsAreHitAndDraggedOnTheirOwn)
{
    BuildBars (2, 1);
    COttava* o = Insert (0, MakeOttava (0, 100, -600, 1, 700, true));
    CRecordingArtist artist (1600, 1600);
    MeasureWith (0, artist);
    // a point on the line of the second system, right of its parenthesised sign
    artist.Clear();
    o->DrawAll (ViewIn (0, artist));
    std::vector<TGlyph> signs;
    for (const auto& g : Glyphs (artist))
        if (g.text == CharString (0xE511))
            signs.push_back (g);
    ASSERT_EQ (signs.size(), 2u);
    ASSERT_GT (signs[1].y, signs[0].y) << "the continuation stands on the lower system";
    const int space = (int) StaffOf (0)->GetSpaceSize (score.get(), 0);
    const TPoint pt { (int) signs[1].x + 4 * space, (int) signs[1].y - space / 2 };
    TDragInfo drag;
    ASSERT_TRUE (o->PtInItem (FixturePlace (*Bar (0), &artist), pt, drag.hit));
    // Kind 201 goes with the segment at index 1, the one whose offsets the drag changes.
    EXPECT_EQ (drag.hit.kind, 201);
    drag.dx = 15;
    drag.dy = -40;
    o->BeginDrag();
    o->DragBy (drag);
    o->EndDrag();
    EXPECT_EQ (o->m_lineXOffsets[1], 15);
    // -600 moved by -40 gives -640 for this segment alone; the item's own offset stays at -600.
    EXPECT_EQ (o->m_lineVOffsets[1], -640);
    EXPECT_EQ (o->m_vOffset, -600);
}

TEST_F (OttavaTest, TheEndDraggedIntoItsOwnMeasureStays150SlotsAfterTheStart)
{
    BuildBars (2);
    COttava* o = Insert (1, MakeOttava (0, 400, -600, 0, 900, true));
    CRecordingArtist artist (1600, 1600);
    MeasureWith (1, artist);
    TDragInfo drag = DragIn (1, artist);
    // The hit is set by hand instead of through PtInItem; kind 2 drags the end.
    drag.hit.kind = 2;
    drag.dx = -200;
    // Slot 420 is only 20 past the start at 400, so the minimum applies: 400 + 150 = 550.
    drag.point = { score->GetBar (1)->SlotToXOffset (StaffOf (1), 420, 0), 100 };
    o->BeginDrag();
    o->DragBy (drag);
    EXPECT_EQ (o->m_endBar, 0);
    EXPECT_GE (o->m_endSlot, 550);
    // a measure before the ottava's is ignored
    drag.point = { score->GetBar (0)->SlotToXOffset (StaffOf (1), 100, 0), 100 };
    o->DragBy (drag);
    EXPECT_GE (o->m_endSlot, 550);
    o->EndDrag();
}

TEST_F (OttavaTest, TheEndDraggedOntoALaterMeasureCountsFromItsOwnWhateverTheCurrentMeasure)
{
    BuildBars (3, 3);
    ASSERT_EQ (score->GetBar (0)->GetLine(), score->GetBar (2)->GetLine());
    COttava* o = Insert (0, MakeOttava (0, 100, -600, 0, 900, true));
    CRecordingArtist artist (1600, 1600);
    MeasureWith (0, artist);
    TDragInfo drag = DragIn (0, artist);
    drag.hit.kind = 2;
    drag.dx = 400;
    drag.point = { score->GetBar (2)->SlotToXOffset (StaffOf (0), 500, 0), 100 };
    // the current records name the measure the pointer is over
    o->BeginDrag();
    o->DragBy (drag);
    o->EndDrag();
    EXPECT_EQ (o->m_endBar, 2) << "two measures on from the ottava's own";
    // Slot 500 was turned into an x position and back, so a difference of 2 slots is accepted for
    // rounding.
    EXPECT_NEAR (o->m_endSlot, 500, 2);
}
