// Graphic shapes and placed pictures: records, document, drawing, hit tests and drags.
#include <gtest/gtest.h>
#include <cstring>
#include "MarkItemsFixture.h"
#include "app/Flags.h"
#include "formats/CChunkFile.h"
#include "items/CGrCurve.h"
#include "items/CGrLine.h"
#include "items/CGrRect.h"
#include "items/CGrRndRect.h"
#include "items/CGrWedge.h"
#include "items/CGraphicImage.h"
#include "score/CPage.h"
#include "score/ConstructItem.h"
#include "support/DrawingFixture.h"

namespace
{
// Takes graphic shapes and pictures from stored record to screen: records go out as XML and come
// back in a raw buffer, old layouts are converted, and items placed in a bar are drawn into a
// recording artist, hit and dragged. Drawing tests run in a fixed order: build the bars, insert
// the item, measure, then ask for points or draw, since positions come from the measured score.
// The recorded calls pile up, so the artist is cleared before each drawing that is counted. File
// version, platform flag and key flags are globals, so whatever a test changes has to be put back.
struct TRead
{
    // The item is constructed inside this array, so the pointer from Read is good only while the
    // TRead lives. The alignment is needed for placement new.
    alignas (8) uint8_t bytes[256] {};
    CScoreItem* Read (const juce::String& xml)
    {
        auto e = juce::parseXML (xml);
        // A plain bar item fills the buffer first; ConstructItem then gets the same bytes and
        // picks the class from the status attribute.
        new (bytes) CBarItem();
        CScoreItem* rec = ConstructItem (e->getIntAttribute ("status"), bytes);
        rec->ReadXML (*e);
        // The length is worked out after ReadXML has filled the fields, so that it fits the
        // finished record. The round trip compares it.
        rec->SetLength (rec->CalcLength());
        return rec;
    }
};

class GraphicTest : public MarkItemsFixture
{
protected:
    void TearDown() override
    {
        // These flags are global. A drag flag left set would make a shape with pen width 0 draw
        // its outline in a later test.
        gFlags[kFlagDragging] = gFlags[kFlagShift] = gFlags[kFlagOption] = 0;
        MarkItemsFixture::TearDown();
    }
    // Builds the shape on the stack and returns the copy that Insert puts in bar 0, so later
    // changes must go through the returned pointer. endBar counts from the start bar, and pen is
    // in sixteenths of a point: the default 16 is one point.
    template <typename T>
    T* Shape (int slot, int endBar, int endSlot, int v0, int v1, int pen = 16)
    {
        T g;
        g.IBarItem (0, 0, slot);
        g.m_startVOffset = (int16_t) v0;
        g.m_endVOffset = (int16_t) v1;
        g.m_endBar = (int16_t) endBar;
        g.m_endSlot = (int16_t) endSlot;
        g.m_penWidth = (int16_t) pen;
        return Insert (0, g);
    }
};
} // namespace

TEST (GraphicRecord, DocumentRoundTripOfEveryShape)
{
    CGrCurve curve;
    curve.IBarItem (1, 480, 100);
    curve.SetMidPoint (0, 256, -300);
    curve.SetMidPoint (1, 768, -300);
    curve.Set (CGraphic::kArrowEnd, true);
    curve.m_endBar = 2;
    curve.m_endSlot = 300;
    curve.m_playback.ctrlNum0 = 65;
    CGrRndRect round;
    round.SetRadius (12);
    round.m_penStyle = 2;
    CGrWedge wedge;
    wedge.Set (CGraphic::kFlipH, true);
    wedge.Set (CGraphic::kOpaque, true);
    CGraphic generic;
    // A bare CGraphic that gets its kind from the subtype alone must survive the trip like the
    // dedicated classes.
    generic.SetSubType (CGraphic::kLine);
    generic.Set (CGraphic::kArrowStart, true);
    generic.m_endStaff = 1;
    // The casts give the braced list one element type; with four different pointer types it could
    // not be deduced.
    for (const CGraphic* g : { (const CGraphic*) &curve, (const CGraphic*) &round, (const CGraphic*) &wedge, (const CGraphic*) &generic })
    {
        SCOPED_TRACE (g->GetXMLName());
        auto e = Write (*g);
        TRead r;
        auto* back = static_cast<CGraphic*> (r.Read (e->toString()));
        EXPECT_EQ (back->GetLength(), g->GetLength());
        // The comparison starts behind the virtual table pointer, which belongs to the object and
        // not to the stored data, and covers the rest of the record.
        EXPECT_EQ (std::memcmp (back->Bytes() + 8, g->Bytes() + 8, (size_t) g->GetLength() - 8), 0);
    }
    EXPECT_EQ (Write (wedge)->getIntAttribute ("flipHorizontal"), 1);
    // The stored number is one above the controller, which leaves 0 for none: 65 reads as 64, and
    // the second number, not set here, reads as -1.
    EXPECT_EQ (curve.GetCtrlNum (0), 64);
    EXPECT_EQ (curve.GetCtrlNum (1), -1);
    // the older name of the flip bit is read too
    TRead old;
    EXPECT_TRUE (static_cast<CGraphic*> (old.Read ("<GraphicWedge status=\"70\" flipH=\"1\"/>"))->Has (CGraphic::kFlipH));
}

TEST (GraphicRecord, OlderRecordsRearrangeFlagsAndScaleThePen)
{
    // ConvertOld depends on these globals. The checks below are EXPECTs, which carry on after a
    // failure, so the restoring lines at the end are still reached.
    const int savedVersion = gFileVersion;
    const uint8_t savedMac = gMacFile;
    gMacFile = 0;
    struct Case
    {
        int version;
        bool muted;
    } cases[] = { { 1023, true }, { 1024, false } };
    // The two versions stand on either side of the limit: 1023 has no playback data and must come
    // out muted, 1024 has it and must not.
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.version);
        gFileVersion = c.version;
        // Conversion lengthens the record in place, from 44 bytes to kLength in the older case, so
        // the buffer has room to spare.
        alignas (8) uint8_t bytes[128] {};
        auto* g = new (bytes) CGrRect();
        if (c.version < 1024)
            g->SetLength (44); // no playback record yet
        g->m_flags2 = 0x81;    // old order: bit 7 is the opaque bit
        // On a little-endian machine the stored 512 swaps to 2, and conversion scales that to 16,
        // eight times as much.
        g->m_penWidth = (int16_t) (2 << 8); // 2, big-endian
        // Planted where the older record has no data yet, to show that conversion clears the
        // playback fields and does not take over stray bytes.
        g->m_playback.ctrlNum0 = 9;
        g->ConvertOld();
        EXPECT_EQ (g->m_flags2 & CGraphic::kOpaque, 1);
        EXPECT_EQ (g->m_penWidth, 16);
        EXPECT_EQ (g->IsMute(), c.muted);
        EXPECT_EQ (g->GetLength(), CGraphic::kLength);
        if (c.muted)
        {
            EXPECT_EQ (g->m_playback.ctrlNum0, 0) << "a cleared playback record";
        }
    }
    gFileVersion = savedVersion;
    gMacFile = savedMac;
}

TEST_F (GraphicTest, AnEndPastTheScoreDrawsToTheLastMeasuresEdge)
{
    BuildBars (2);
    auto* g = Shape<CGrRect> (100, 7, 400, -400, 200);
    CRecordingArtist artist (1600, 1600);
    MeasureWith (0, artist);
    TPoint s, e;
    g->GetEndPoints (FixturePlace (*Bar (0), &artist), s, e);
    // Bar 7 does not exist, so the end falls at slot 1023 of bar 1, the last one. The stored slot
    // 400 is dropped along with the bar.
    EXPECT_EQ (e.x, score->GetBar (0)->GetSpanX (StaffOf (0), 1, 1023, 0, true));
    EXPECT_EQ (g->m_endBar, 7) << "the record keeps its end";
    EXPECT_EQ (g->m_endSlot, 400);
}

TEST_F (GraphicTest, PenWidthZeroDrawsNoOutlineUnlessDragged)
{
    BuildBars (1);
    auto* g = Shape<CGrRect> (100, 0, 800, -400, 200, 0);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    artist.Clear();
    g->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Calls ("DrawShape").empty());
    // The record still says 0; the outline appears because Draw looks at the global flag.
    gFlags[kFlagDragging] = 1;
    artist.Clear();
    g->Draw (ViewIn (0, artist));
    EXPECT_EQ (artist.Calls ("DrawShape").size(), 1u);
}

TEST_F (GraphicTest, DraggingACurvesStartKeepsItsControlPoints)
{
    BuildBars (1);
    auto* c = Shape<CGrCurve> (100, 0, 900, 0, 0);
    c->SetMidPoint (0, 256, -300);
    c->SetMidPoint (1, 768, -300);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    TPoint before[4], after[4];
    c->CalcShape (FixturePlace (*Bar (0), &artist), before);
    c->BeginDrag();
    // Kind 0 is the curve's start, moved down by 150. Points 1 and 2 must stay at their height on
    // the page while point 0 moves.
    c->DragBy (FixturePlace (*Bar (0), &artist), 0, 0, 150, false, false);
    c->EndDrag();
    c->CalcShape (FixturePlace (*Bar (0), &artist), after);
    EXPECT_EQ (after[1].y, before[1].y);
    EXPECT_EQ (after[2].y, before[2].y);
    // Pixel y grows downwards, so a positive vertical offset gives a larger y.
    EXPECT_GT (after[0].y, before[0].y);
    EXPECT_EQ (c->m_startVOffset, 150);
}

TEST_F (GraphicTest, BoxHitKindsAndDrags)
{
    BuildBars (1);
    auto* g = Shape<CGrRect> (100, 0, 800, -400, 200);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    const TRect r = g->GetRect (FixturePlace (*Bar (0), &artist));
    // Corner probes lie this far outside the box, as handles reach past the outline. The minimum
    // of 1 keeps them off the corner itself when the scale rounds the distance to 0.
    const int h = std::max (1, (int) g->PageToPixels (score.get(), 3.0f));
    struct Case
    {
        TPoint pt;
        int kind;
    } cases[] = {
        { { r.x - h, r.y - h }, 1 },  { { r.x + r.w + h, r.y + r.h + h }, 3 }, { { r.x - h, r.y + r.h + h }, 0 },
        { { r.x + r.w + h, r.y - h }, 2 }, { { r.x, r.y + r.h / 2 }, 5 }, { { r.x + r.w, r.y + r.h / 2 }, 6 },
        { { r.x + r.w / 2, r.y }, 7 }, { { r.x + r.w / 2, r.y + r.h }, 8 }, { { r.x + r.w / 2, r.y + r.h / 2 }, -0x7fff },
    };
    for (const Case& c : cases)
    {
        THitInfo hit {};
        // An impossible kind is put in first, so a HitTest that returns true without setting the
        // kind fails the check.
        hit.kind = 1234;
        EXPECT_TRUE (g->HitTest (FixturePlace (*Bar (0), &artist), c.pt, hit)) << c.kind;
        EXPECT_EQ (hit.kind, c.kind);
    }
    g->BeginDrag();
    // Kind 8 is the bottom edge: the 40 sideways is ignored and the end offset goes from 200 to
    // 260.
    g->DragBy (FixturePlace (*Bar (0), &artist), 8, 40, 60, false, false);
    g->EndDrag();
    EXPECT_EQ (g->m_endVOffset, 260);
    EXPECT_EQ (g->m_startVOffset, -400);
    EXPECT_EQ (g->m_endHOffset, 0) << "an edge moves one way only";
    g->BeginDrag();
    // With the last argument true the corner moves equally both ways: 10 and 30 become 40 each,
    // their sum, so 0 turns into 40 and 260 into 300.
    g->DragBy (FixturePlace (*Bar (0), &artist), 3, 10, 30, false, true);
    g->EndDrag();
    EXPECT_EQ (g->m_endHOffset, 40);
    EXPECT_EQ (g->m_endVOffset, 300);
}

TEST_F (GraphicTest, LineArrowsAndTheJazzArrowSize)
{
    BuildBars (1);
    auto* line = Shape<CGrLine> (100, 0, 800, 0, 0, 16 * 12); // a 12-point pen
    line->Set (CGraphic::kArrowStart, true);
    line->Set (CGraphic::kArrowEnd, true);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    artist.Clear();
    line->Draw (ViewIn (0, artist));
    EXPECT_EQ (artist.Calls ("DrawArrowHead").size(), 2u);
    // This font type draws arrow heads as rotated text glyphs instead of DrawArrowHead calls.
    score->m_fontType = 1;
    artist.Clear();
    line->Draw (ViewIn (0, artist)); // past the size table: the largest glyph, no read outside it
    score->m_fontType = 0;
    EXPECT_EQ (artist.Calls ("TextRotated").size(), 2u);
    TPoint s, e;
    line->GetEndPoints (FixturePlace (*Bar (0), &artist), s, e);
    THitInfo hit {};
    ASSERT_TRUE (line->HitTest (FixturePlace (*Bar (0), &artist), s, hit));
    EXPECT_EQ (hit.kind, 1);
    ASSERT_TRUE (line->HitTest (FixturePlace (*Bar (0), &artist), { (s.x + e.x) / 2, s.y }, hit));
    EXPECT_EQ (hit.kind, -0x7fff);
    EXPECT_FALSE (line->HitTest (FixturePlace (*Bar (0), &artist), { (s.x + e.x) / 2, s.y - 30 }, hit));
}

TEST_F (GraphicTest, PictureFromTheImageList)
{
    BuildBars (1);
    juce::Image img (juce::Image::ARGB, 8, 6, true);
    // A picture stores just the ID, here 9; Draw and GetRect find the image through the score's
    // list.
    score->m_images.push_back (TScoreImage { img, 9 });
    CGraphicImage p;
    p.IBarItem (0, 0, 100);
    p.m_width = 80;
    p.m_height = 60;
    p.m_uniqueID = 9;
    CGraphicImage* bar = Insert (0, p);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    artist.Clear();
    bar->Draw (ViewIn (0, artist));
    EXPECT_EQ (artist.Calls ("DrawImage").size(), 1u);
    EXPECT_GT (bar->GetRect (FixturePlace (*Bar (0), &artist)).w, 0);
    EXPECT_TRUE (score->IsImageUsed (9));
    EXPECT_FALSE (score->IsImageUsed (10));

    // An unknown ID must give no drawing and an empty rectangle, not a failure.
    bar->m_uniqueID = 10; // not in the list
    artist.Clear();
    bar->Draw (ViewIn (0, artist));
    EXPECT_TRUE (artist.Calls ("DrawImage").empty());
    const TRect none = bar->GetRect (FixturePlace (*Bar (0), &artist));
    EXPECT_EQ (none.w, 0);
    EXPECT_EQ (none.h, 0);
    bar->m_uniqueID = 9;

    // corners stop at 10, edges do not
    struct Case
    {
        // Edge kinds are numbered differently from those of the box shapes: 7 changes the width
        // here, 80 - 75 = 5, and 9 the height, 60 - 70 = -10.
        int kind, dW, dH, w, h;
    } cases[] = { { 3, -500, -500, 10, 10 }, { 1, 500, 500, 10, 10 }, { 7, -75, 0, 5, 60 }, { 9, 0, -70, 80, -10 } };
    for (const Case& c : cases)
    {
        // Each drag changes the stored size, so every case starts again from 80 by 60.
        bar->m_width = 80;
        bar->m_height = 60;
        bar->DragBy (c.kind, 0, 0, c.dW, c.dH, false);
        EXPECT_EQ (bar->m_width, c.w) << c.kind;
        EXPECT_EQ (bar->m_height, c.h) << c.kind;
    }
}

TEST_F (GraphicTest, PagePictureIsHitOnlyOnItsPage)
{
    BuildBars (1);
    juce::Image img (juce::Image::RGB, 4, 4, true);
    score->m_images.push_back (TScoreImage { img, 3 });
    TRead r;
    // This picture stays in the reader's buffer and is not inserted in the bar; the place handed
    // in supplies the score and page.
    auto* p = static_cast<CGraphicImage*> (r.Read ("<GraphicImage status=\"80\" width=\"100\" height=\"50\" hOffset=\"600\" vOffset=\"900\" uniqueID=\"3\"/>"));
    EXPECT_EQ (p->m_pageNumber, 0) << "no pageNumber: page 0";
    EXPECT_TRUE (p->IsPageAttached());
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    ASSERT_NE (score->GetPage (0), nullptr);
    const TRect rect = p->GetRect (FixturePlace (*Bar (0), &artist));
    const TPoint mid { rect.x + rect.w / 2, rect.y + rect.h / 2 };
    THitInfo hit {};
    EXPECT_TRUE (p->HitTest (FixturePlace (*Bar (0), &artist), mid, hit));
    EXPECT_EQ (hit.kind, -0x7fff);
    // The same point misses once the picture belongs to page 1, because the place handed in lies
    // on page 0.
    p->m_pageNumber = 1;
    EXPECT_FALSE (p->HitTest (FixturePlace (*Bar (0), &artist), mid, hit));
}

TEST_F (GraphicTest, PlayEventSpansFromThePlayClockToTheEndSlotCountedFromTheStartBar)
{
    BuildBars (4);
    auto* g = Shape<CGrLine> (0, 2, 512, 0, 0);
    g->m_playback.ctrlNum0 = 65;
    g->m_playback.offsetClock0 = 10;
    TPlayEvent ev;
    // A marker value: GetPlayEvent must leave this field untouched.
    ev.device = 7;
    // through the item's own dispatch, as the sequencer calls it
    EXPECT_EQ (static_cast<CBarItem*> (g)->GetPlayEvent (Bar (0), &gScreenArtist, ev), 2);
    EXPECT_EQ (ev.startBar, 0);
    EXPECT_EQ (ev.startClock, g->GetPlayClock());
    EXPECT_EQ (ev.endBar, 2);
    EXPECT_EQ (ev.endSlot, 512);
    // Clocks run on from the beginning of the start bar, with 1920 to a measure here, so two whole
    // measures precede the position inside bar 2.
    EXPECT_EQ (ev.endClock, 2 * 1920 + score->GetBar (2)->SlotToClock (512));
    EXPECT_EQ (ev.playback.ctrlNum0, 65);
    EXPECT_EQ (ev.device, 7) << "routing is the caller's";

    // an end past the score stops at the last measure
    auto* far = Shape<CGrLine> (0, 9, 1023, 0, 0);
    // The end asked for is bar 9 of a four-bar score; it is cut to bar 3, three measures of 1920
    // after the start, plus slot 1023.
    EXPECT_EQ (far->GetPlayEvent (Bar (0), &gScreenArtist, ev), 2);
    EXPECT_EQ (ev.endBar, 3);
    EXPECT_EQ (ev.endClock, 3 * 1920 + score->GetBar (3)->SlotToClock (1023));
}
