// Pedal lines: creation, change points (sorting, deleting, clocks), drawing by kind, drags.
#include <gtest/gtest.h>
#include <cstring>
#include "SpannerFixture.h"
#include "drawing/CRecordingArtist.h"
#include "items/CPedal.h"
#include "score/ConstructItem.h"
#include "score/TInsertRecord.h"
#include "score/TPlayEvent.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{
// Puts pedals with ready-made change points into a score laid out by the fixture. BuildBars has to
// run before Pedal, which looks its bar up by index and writes into that bar's records.
class PedalTest : public SpannerFixture
{
protected:
    // A pedal of `kind` in bar `b` at `slot` ending at (endBar, endSlot), with change points.
    CPedal* Pedal (int b, int kind, int slot, int endBar, int endSlot, std::vector<int> points = {})
    {
        // The type is set before IBarItemAt, which gives a new pedal of type 1 its first change
        // point. From here on p is taken again from each call that returns the record, so no later
        // line relies on an earlier address.
        auto* p = static_cast<CPedal*> (Bar (b)->CreateItem (PEDAL_OBJ, 0, true));
        p->m_type = (uint8_t) kind;
        TInsertRecord rec;
        rec.slot = slot;
        rec.trkBar = Bar (b);
        p = p->IBarItemAt (rec);
        p->SetEnd (endBar, endSlot, 0);
        // IBarItemAt may already have left room for a point, so the record grows only by the
        // difference: with one point there and two wanted, by one kPointSize. When fewer are
        // wanted the length stays and only the count drops.
        const int have = p->m_numMidPoints;
        const int grow = (int) points.size() - have;
        if (grow > 0)
            p = static_cast<CPedal*> (Bar (b)->ResizeItem (p, grow * CBend::kPointSize));
        p->m_numMidPoints = (int16_t) points.size();
        for (int i = 0; i < (int) points.size(); ++i)
            p->SetBendPoint (i, TBendPoint { 0, 0, (int16_t) points[(size_t) i], 0, 0, 0 });
        return p;
    }
    void BuildBars (int n)
    {
        // Four notes of 480 clocks fill a bar of 1920 clocks, the bar length the clock checks
        // below count with.
        std::vector<std::vector<TSpanNote>> bars;
        for (int b = 0; b < n; ++b)
            bars.push_back ({ { 0, 3, 0 }, { 480, 3, 0 }, { 960, 3, 0 }, { 1440, 3, 0 } });
        Build (bars, 4, 100);
    }
};
} // namespace

TEST (Pedal, NewPedalsAndTheirControllers)
{
    alignas (8) uint8_t room[256] {};
    CPedal fresh;
    // The first 8 bytes are left out because they hold the object's vtable pointer, not record
    // data. ConstructItem then sets up the object around the bytes already in the buffer.
    std::memcpy (room + 8, reinterpret_cast<const uint8_t*> (&fresh) + 8, CBend::kLength - 8);
    auto* p = static_cast<CPedal*> (ConstructItem (PEDAL_OBJ, room));
    EXPECT_EQ (p->GetStatus(), PEDAL_OBJ);
    p->m_type = 1;
    TInsertRecord rec;
    rec.slot = 300;
    p = p->IBarItemAt (rec);
    EXPECT_EQ (p->GetLength(), 100);
    // The start and the end count as points too, so one change point makes three.
    EXPECT_EQ (p->GetNumPoints(), 3);
    // The slot of a change point counts from the pedal's start: 128 is half of the 256 slots
    // between the start at 300 and the end at 556.
    EXPECT_EQ (p->GetBendPoint (0)->slot, 128);
    EXPECT_EQ (p->m_endSlot, 556);
    EXPECT_EQ (p->m_endVOffset, 0);
    EXPECT_EQ (p->GetCtrlNum (0), 64);
    EXPECT_EQ (p->GetController(), 64);
    EXPECT_EQ (p->GetDownValue(), 127);
    EXPECT_EQ (p->GetCtrlValue(), 127);
    p->SetCtrlNum (0, 66);
    p->SetCtrlValue (0, 90);
    EXPECT_EQ (p->GetController(), 66);
    EXPECT_EQ (p->GetDownValue(), 90);
    // no controller set: the sustain pedal pressed fully
    p->m_playback.ctrlNum0 = 0;
    EXPECT_EQ (p->GetController(), 64);
    EXPECT_EQ (p->GetDownValue(), 127);
    TPlayback pb;
    EXPECT_EQ (p->GetPlayback (pb), 2);
}

TEST (Pedal, SortPointsOrdersAndLengthensIntoTheNextBar)
{
    alignas (8) uint8_t room[256] {};
    CPedal fresh;
    std::memcpy (room + 8, reinterpret_cast<const uint8_t*> (&fresh) + 8, CBend::kLength - 8);
    auto* p = static_cast<CPedal*> (ConstructItem (PEDAL_OBJ, room));
    // This record lies in a plain buffer, with no track bar to resize it, so its length is set by
    // hand to cover three points.
    p->SetLength (CBend::kLength + 3 * CBend::kPointSize);
    p->m_numMidPoints = 3;
    // The slots are out of order on purpose, and each point carries its first index as its amount,
    // so the check after sorting can tell whether whole records moved or just the slots.
    const int16_t slots[3] = { 250, 90, 170 };
    for (int i = 0; i < 3; ++i)
        p->SetBendPoint (i, TBendPoint { 0, (int8_t) i, slots[i], 0, 0, 0 });
    p->m_slot = 800;
    p->SetEnd (0, 900, 0);
    p->SortPoints();
    EXPECT_EQ (p->GetBendPoint (0)->slot, 90);
    EXPECT_EQ (p->GetBendPoint (1)->slot, 170);
    EXPECT_EQ (p->GetBendPoint (2)->slot, 250);
    EXPECT_EQ (p->GetBendPoint (0)->amount, 1); // whole records moved
    // The last point lies at 800 + 250 = 1050, past the old end at 900. Sorting moves the end to
    // 50 slots after that point, 1100, and since a bar has 1024 slots this is slot 76 of the next
    // bar.
    EXPECT_EQ (p->m_endBar, 1);
    EXPECT_EQ (p->m_endSlot, 76);

    // Point numbers start with the pedal's start as 0, so 1 is the first change point, the one at
    // 90. The points behind it close up, but the record keeps its length.
    p->DeletePoint (1);
    EXPECT_EQ (p->m_numMidPoints, 2);
    EXPECT_EQ (p->GetBendPoint (0)->slot, 170);
    EXPECT_EQ (p->GetLength(), CBend::kLength + 3 * CBend::kPointSize);
    EXPECT_FALSE (p->IsDeleted());
    // With two change points left, 3 is the end of the line. Deleting an end point marks the whole
    // pedal as deleted.
    p->DeletePoint (3);
    EXPECT_TRUE (p->IsDeleted());
}

TEST_F (PedalTest, PointClocksAcrossBarsAndPastTheEnd)
{
    BuildBars (3);
    // The second change point is at slot 1280 from the start, which is slot 256 of bar 1. The
    // pedal itself ends at slot 512 of that bar.
    CPedal* p = Pedal (0, 1, 0, 1, 512, { 512, 1024 + 256 });
    // the points are measured in the track bars handed in: the current ones stay current
    int clock = 0, value = 0;
    ASSERT_TRUE (p->GetPointClock (Bar (0), &gScreenArtist, 0, &clock, &value));
    EXPECT_EQ (clock, 0);
    EXPECT_EQ (value, 127);
    ASSERT_TRUE (p->GetPointClock (Bar (0), &gScreenArtist, 1, &clock, &value));
    EXPECT_EQ (value, 0);
    // The expected clock is asked of the bar itself, because the clock that belongs to a slot
    // depends on how the notes were laid out.
    EXPECT_EQ (clock, Bar (0)->SlotToClock (TItemSV { 0, 0 }, 512, true));
    ASSERT_TRUE (p->GetPointClock (Bar (0), &gScreenArtist, 2, &clock, &value));
    EXPECT_EQ (clock, 1920 + Bar (1)->SlotToClock (TItemSV { 0, 0 }, 256, true));
    ASSERT_TRUE (p->GetPointClock (Bar (0), &gScreenArtist, 3, &clock, &value));
    EXPECT_GT (clock, 1920);
    EXPECT_LT (clock, 3840);
    EXPECT_EQ (value, 0);
    // Start, two change points and end are points 0 to 3, so 4 is refused with false.
    EXPECT_FALSE (p->GetPointClock (Bar (0), &gScreenArtist, 4, &clock, &value));

    // a change point past the score's last bar reads its last slot; the record keeps it
    CPedal* q = Pedal (2, 1, 100, 0, 900, { 3000 });
    // The point stands at 100 + 3000 = 3100, beyond the last bar's 1024 slots, so the clock is
    // read at slot 1023.
    ASSERT_TRUE (q->GetPointClock (Bar (2), &gScreenArtist, 1, &clock, &value));
    EXPECT_EQ (clock, Bar (2)->SlotToClock (TItemSV { 0, 0 }, 1023, true));
    EXPECT_EQ (q->GetBendPoint (0)->slot, 3000);

    int bar = 0;
    // The pedal is looked up again in its bar, so the pointer taken before the second pedal was
    // added isn't relied on.
    p = Items<CPedal> (0, PEDAL_OBJ)[0];
    p->GetPointPosition (Bar (0), &gScreenArtist, 2, &bar, &clock, &value);
    EXPECT_EQ (bar, 1);
    TPlayEvent ev;
    EXPECT_EQ (p->GetPlayEvent (Bar (0), &gScreenArtist, ev), 2);
    EXPECT_EQ (ev.endBar, 1);
    EXPECT_GT (ev.endClock, 1920);
}

TEST_F (PedalTest, DrawsByKind)
{
    BuildBars (1);
    CPedal* p = Pedal (0, 1, 0, 0, 800);
    p->m_numMidPoints = 0;
    CRecordingArtist artist (800, 400);
    const TDrawContext dc = DrawIn (0, artist);
    p->Draw (dc);
    // start hook and line, then the end hook
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 2u);
    EXPECT_EQ (artist.Calls ("DrawVLine").size(), 1u);

    artist.Clear();
    // Pedal() never shortens a record, so the room for the first change point is still there and
    // raising the count is enough to bring the point back.
    p->m_numMidPoints = 1;
    p->Draw (dc);
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 5u); // hook, segment, notch (2), last segment

    artist.Clear();
    p->m_type = 2;
    // This kind shows its start and end as words, so no upright hook may be drawn.
    p->m_subType = 2;
    p->Draw (dc);
    EXPECT_TRUE (artist.Texts().contains ("Una Corda"));
    EXPECT_TRUE (artist.Texts().contains ("Tre Corde"));
    EXPECT_TRUE (artist.Calls ("DrawVLine").empty());

    artist.Clear();
    p->m_subType = 0;
    p->Draw (dc);
    EXPECT_TRUE (artist.Texts().contains ("<E650>"));
}

TEST_F (PedalTest, WholeDragKeepsChangePointsInPlace)
{
    BuildBars (2);
    CPedal* p = Pedal (0, 1, 100, 1, 500, { 300, 900 });
    TDragInfo drag;
    // This hit kind drags the whole pedal. Kinds from 0 up name a single point instead, as in the
    // second half of the test.
    drag.hit.kind = -32767;
    drag.hLock = true;
    drag.slotDX = 80;
    p->DragBy (drag);
    EXPECT_EQ (p->m_slot, 180);
    EXPECT_EQ (p->GetBendPoint (0)->slot, 250); // not closer than 200 + 50
    // Points are stored relative to the start, so to stay in place they lose the 80 slots the
    // start gained: 900 becomes 820. The first would become 220 and is held at 250.
    EXPECT_EQ (p->GetBendPoint (1)->slot, 820);

    // a change point dragged past a later one is put back in order on drop
    drag = TDragInfo {};
    drag.hit.kind = 1;
    drag.slotDX = 700;
    // This moves the first change point from 250 to 950, past its neighbour at 820. The drag
    // itself may leave the two out of order; EndDrag sorts them.
    p->DragBy (drag);
    drag.moved = true;
    p->EndDrag (drag);
    EXPECT_EQ (p->GetBendPoint (0)->slot, 820);
    EXPECT_EQ (p->GetBendPoint (1)->slot, 950);
}
