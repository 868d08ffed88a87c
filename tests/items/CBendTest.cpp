// Bends: record and points, creation by kind, XML with point elements, amounts and their
// pop-up, drags, drawing, note flags and older records.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "BendRoom.h"
#include "SpannerFixture.h"
#include "app/TError.h"
#include "drawing/CRecordingArtist.h"
#include "formats/CChunkFile.h"
#include "items/CBend.h"
#include "support/TestDocumentHost.h"
#include "score/ConstructItem.h"
#include "score/TInsertRecord.h"
#include "score/TPlayEvent.h"
#include "score/TDragInfo.h"
#include "support/DrawingFixture.h"

namespace
{
// Checks bends created by insertion, read from XML, drawn in a score, dragged, and converted from
// old bytes. The kind of a new bend comes from the tool's toolExtra, which has to be set before
// IBarItemAt and is put back to 0 afterwards. A record takes 90 bytes and 10 more for each mid
// point, so insertion can lengthen it, and the tests go on with the pointer IBarItemAt returns.
// The file version is a global that reading and conversion depend on; the guard type here sets it
// for one scope and restores it.
struct TVersion
{
    // The initialiser copies the old version before the body overwrites it. The destructor also
    // runs when an exception or a failed ASSERT leaves the scope, so later tests do not see the
    // changed version.
    explicit TVersion (int v) : saved (gFileVersion) { gFileVersion = v; }
    ~TVersion() { gFileVersion = saved; }
    int saved;
};

class BendTest : public SpannerFixture
{
protected:
    // The host is a member and is destroyed after TearDown, so it can still be used here.
    void TearDown() override
    {
        m_host.tool.toolExtra = 0;
        SpannerFixture::TearDown();
    }
    // A bend of `type` made by the insertion tool on note `from` of bar 0, ending on note `to`.
    CBend* Bend (int type, int from, int to)
    {
        CNote* a = Notes (0)[(size_t) from];
        CNote* b = Notes (0)[(size_t) to];
        // The values are copied out first, because CreateItem adds a record to the same bar and
        // the note pointers may not be valid afterwards.
        const int clock = a->m_clock, slot = a->m_slot, endSlot = b->m_slot, sPos = a->GetHead (0)->sPos;
        auto* bend = static_cast<CBend*> (Bar (0)->CreateItem (BEND_OBJ, clock, true));
        m_host.tool.toolExtra = type;
        TInsertRecord rec;
        rec.clock = clock;
        rec.slot = slot;
        rec.sPos = sPos;
        rec.trkBar = Bar (0);
        // The returned pointer replaces the first one: a kind with mid points makes the record
        // longer, which may move it. SetEnd comes after this call because insertion sets a default
        // end.
        bend = bend->IBarItemAt (rec);
        bend->SetEnd (0, endSlot, 0);
        // Both notes are fetched again, since the bar's items have changed since the first lookup.
        a = Notes (0)[(size_t) from];
        b = Notes (0)[(size_t) to];
        // The two calls look crossed but are right: the note the bend leaves gets the end flag and
        // the note it arrives at gets the start flag. NoteFlagsDeleteAndSlides checks just that
        // with HasEndBend and HasStartBend.
        bend->SetNoteEnd (a, true, 0);
        bend->SetNoteStart (b, true, 0);
        return bend;
    }
    void BuildFourNotes() { Build ({ { { 0, 3, -4 }, { 480, 3, -2 }, { 960, 3, 0 }, { 1440, 3, 4 } } }, 4, 100); }

    CTestDocumentHost m_host; // the palettes' tool
};
} // namespace

TEST (Bend, RecordAndAmountTexts)
{
    CBend b;
    EXPECT_EQ (b.GetLength(), 90);
    EXPECT_EQ (b.GetStatus(), BEND_OBJ);
    EXPECT_EQ (b.CalcLength(), 90);
    EXPECT_TRUE (b.IsBendType());
    EXPECT_TRUE (b.IsTieType());
    struct Case { int amount; const char* text; };
    // Amounts count in quarters of a full bend: 4 is "Full", 7 is "1 3/4", 12 is "3". Values
    // beyond the table are held at its end, so 40 also gives "3". Zero gives one space, not an
    // empty text.
    const Case cases[] = { { 0, " " }, { 1, "1/4" }, { 4, "Full" }, { -4, "-Full" }, { 7, "1 3/4" }, { 12, "3" },
                           { -12, "-3" }, { 40, "3" } };
    for (const auto& c : cases)
        EXPECT_EQ (CBend::AmountText (c.amount), c.text) << c.amount;
}

TEST (Bend, NewBendsTakeTheShapeOfTheirKind)
{
    CTestDocumentHost host; // the palettes' tool
    struct Case { int type; int amount, points, endSlot, endH, endV; std::vector<int> slots, vOffsets, txH; };
    // All start at slot 100. Kinds 0 and 1 end at their own start slot and get their shape from
    // offsets; the others end 256 slots later, at 356. Mid points are placed as parts of these 256
    // slots: 128 is the half, and 85 and 170 are one and two thirds, rounded down.
    const Case cases[] = {
        { 0, 2, 0, 100, 0, -300, {}, {}, {} },
        { 1, 2, 0, 100, 300, -300, {}, {}, {} },
        { 2, 2, 1, 356, 0, 0, { 0 }, { -300 }, { -50 } },
        { 3, 2, 1, 356, 0, 0, { 128 }, { -300 }, { -50 } },
        { 4, 2, 2, 356, 0, 0, { 0, 170 }, { -300, -300 }, { -50, 37 } },
        { 5, 2, 2, 356, 0, 0, { 85, 170 }, { -300, -300 }, { -50, 37 } },
        { 6, 0, 1, 356, 0, 0, { 128 }, { -300 }, { -50 } },
        { 9, 0, 0, 356, 0, 0, {}, {}, {} },
        { CBend::kSlide, 0, 0, 356, 0, 0, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        TBendRoom room;
        CBend* b = room.Make();
        host.tool.toolExtra = c.type;
        TInsertRecord rec;
        rec.clock = 240;
        rec.slot = 100;
        rec.sPos = 3;
        b = b->IBarItemAt (rec);
        EXPECT_EQ (b->m_type, c.type);
        EXPECT_EQ (b->m_amount, c.amount);
        EXPECT_EQ (b->m_numMidPoints, c.points);
        // Kinds 4 and 5 have two points and so take 110 bytes, 20 more than the bare record.
        EXPECT_EQ (b->GetLength(), 90 + 10 * c.points);
        EXPECT_EQ (b->m_endBar, 0);
        EXPECT_EQ (b->m_endSlot, c.endSlot);
        EXPECT_EQ (b->m_endHOffset, c.endH);
        EXPECT_EQ (b->m_endVOffset, c.endV);
        EXPECT_EQ (b->m_startSPos, 3);
        EXPECT_EQ (b->m_endSPos, 3);
        EXPECT_TRUE (b->IsAbove());
        EXPECT_EQ (b->m_txHOffset, 50);
        EXPECT_EQ (b->m_txVOffset, -37);
        for (int i = 0; i < c.points; ++i)
        {
            EXPECT_EQ (b->GetBendPoint (i)->slot, c.slots[(size_t) i]);
            EXPECT_EQ (b->GetBendPoint (i)->vOffset, c.vOffsets[(size_t) i]);
            EXPECT_EQ (b->GetBendPoint (i)->txHOffset, c.txH[(size_t) i]);
            EXPECT_EQ (b->GetBendPoint (i)->txVOffset, -37);
            // The kind's amount goes to the end of the bend; new mid points start with 0.
            EXPECT_EQ (b->GetBendPoint (i)->amount, 0);
        }
    }
    host.tool.toolExtra = 0;
}

TEST (Bend, EndPastTheBarGoesOnIntoTheNext)
{
    CTestDocumentHost host; // the palettes' tool
    TBendRoom room;
    CBend* b = room.Make();
    host.tool.toolExtra = 9;
    TInsertRecord rec;
    rec.slot = 900;
    b = b->IBarItemAt (rec);
    host.tool.toolExtra = 0;
    EXPECT_EQ (b->m_endBar, 1);
    // 900 + 256 = 1156 is past the bar's 1024 slots, so the end is slot 132 of the next bar.
    EXPECT_EQ (b->m_endSlot, 900 + 256 - 1024);
}

TEST (Bend, XmlRoundTripWithPoints)
{
    CTestDocumentHost host; // the palettes' tool
    TBendRoom room;
    CBend* b = room.Make();
    // Kind 4 brings two mid points, so the round trip covers a record longer than the bare 90
    // bytes. The fields set below get values insertion does not give them, to tell a value that
    // was read from a default.
    host.tool.toolExtra = 4;
    b = b->IBarItemAt (TInsertRecord {});
    host.tool.toolExtra = 0;
    b->m_amount = -7;
    b->m_usesPitchBend = 1;
    b->m_subType = 2;
    b->m_playback.ctrlNum0 = 5;
    b->GetBendPoint (1)->amount = 3;
    juce::XmlElement e ("Bend");
    b->WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("numMidPoints"), 2);
    ASSERT_NE (e.getChildByName ("BendPt0"), nullptr);
    ASSERT_NE (e.getChildByName ("BendPt1"), nullptr);
    EXPECT_EQ (e.getChildByName ("BendPt1")->getIntAttribute ("amount"), 3);
    EXPECT_NE (e.getChildByName ("Playback"), nullptr);

    TBendRoom back;
    CBend* r = back.Make();
    r->ReadXML (e);
    EXPECT_EQ (r->GetLength(), 110);
    // Both records are 110 bytes long. The first 8 are left out, as in the beam's round trip, and
    // the rest must match byte for byte, points and playback included.
    EXPECT_EQ (std::memcmp (back.bytes + 8, room.bytes + 8, 110 - 8), 0);

    // no points: neither the count nor point elements
    CBend plain;
    // Zero values such as the point count and usesPitchBend are left out, but type and amount are
    // written for a plain bend too.
    juce::XmlElement p ("Bend");
    plain.WriteXML (p);
    EXPECT_FALSE (p.hasAttribute ("numMidPoints"));
    EXPECT_FALSE (p.hasAttribute ("usesPitchBend"));
    EXPECT_TRUE (p.hasAttribute ("type"));
    EXPECT_TRUE (p.hasAttribute ("amount"));
}

TEST (Bend, OlderDocumentsFoldThePointBarIntoItsSlot)
{
    juce::XmlElement e ("Bend");
    e.setAttribute ("numMidPoints", 1);
    auto* pt = e.createNewChildElement ("BendPt0");
    pt->setAttribute ("bar", 1);
    pt->setAttribute ("slot", 100);
    // The same element is read under two versions. At 1290 the point's bar is folded into its
    // slot, 1 * 1024 + 100 = 1124; at 1300 the slot stays 100. The bar field ends as 0 both times.
    for (int version : { 1290, 1300 })
    {
        SCOPED_TRACE (version);
        TVersion v (version);
        TBendRoom room;
        CBend* b = room.Make();
        b->ReadXML (e);
        EXPECT_EQ (b->GetBendPoint (0)->slot, version == 1290 ? 1124 : 100);
        EXPECT_EQ (b->GetBendPoint (0)->bar, 0);
    }
}

TEST (Bend, BadDocumentValuesAreRepairedOrRejected)
{
    {
        juce::XmlElement e ("Bend");
        e.setAttribute ("amount", 40);
        TBendRoom room;
        CBend* b = room.Make();
        b->ReadXML (e);
        EXPECT_EQ (b->m_amount, 12);
        // The second read goes into the same record, so the amount must be replaced and limited at
        // the lower end, -12.
        e.setAttribute ("amount", -100);
        b->ReadXML (e);
        EXPECT_EQ (b->m_amount, -12);
    }
    // A wrong amount is brought into range, but a wrong count is refused, because the record's
    // size depends on it. 40000 does not fit a signed 16-bit number, so it also catches a count
    // that is narrowed before it is checked.
    for (int n : { -1, CBend::kMaxMidPoints + 1, 40000 })
    {
        SCOPED_TRACE (n);
        juce::XmlElement e ("Bend");
        e.setAttribute ("numMidPoints", n);
        TBendRoom room;
        EXPECT_THROW (room.Make()->ReadXML (e), TError);
    }
    {
        // more point elements than the count: the extra ones are not read
        juce::XmlElement e ("Bend");
        e.setAttribute ("numMidPoints", 1);
        for (int i = 0; i < 5; ++i)
            e.createNewChildElement ("BendPt" + juce::String (i))->setAttribute ("amount", 40);
        TBendRoom room;
        CBend* b = room.Make();
        b->ReadXML (e);
        EXPECT_EQ (b->GetLength(), 100);
        EXPECT_EQ (b->GetBendPoint (0)->amount, 12);
        // Byte 100 is the first one behind a record with one point; it would change if a second
        // point element were read.
        EXPECT_EQ (room.bytes[100], 0);
    }
    {
        // a count whose points the record does not hold is not walked
        TBendRoom room;
        CBend* b = room.Make();
        // 500 points would need 90 + 5000 bytes, but the record's length is still 90. The writer
        // has to check the count against the length before it walks the points.
        b->m_numMidPoints = 500;
        b->m_amount = 2;
        juce::XmlElement e ("Bend");
        b->WriteXML (e);
        EXPECT_FALSE (e.hasAttribute ("numMidPoints"));
    }
}

TEST (Bend, NudgeAndSetAmountStayInTheTable)
{
    CTestDocumentHost host; // the palettes' tool
    TBendRoom room;
    CBend* b = room.Make();
    // Kind 3 has one mid point, so kind 100 names the amount at the end and kind 1 that of the
    // point.
    host.tool.toolExtra = 3;
    b = b->IBarItemAt (TInsertRecord {});
    host.tool.toolExtra = 0;
    TDragInfo drag;
    struct Case { int kind; int start; int dy; int expect; };
    // Moving up (negative dy) raises the amount. From 3, a dy of 2 gives 2, while a dy of 1 is too
    // small to change it. From 11, a dy of -5 stops at 12, and the lower end holds at -12 in the
    // same way.
    const Case cases[] = { { 100, 12, -2, 12 }, { 100, 11, -5, 12 }, { 100, 3, 2, 2 }, { 100, 3, 1, 3 },
                           { 100, -12, 3, -12 }, { 1, 0, -2, 1 }, { 1, 4, 2, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind * 1000 + c.start);
        // Each case sets its own start amount, so it does not depend on the nudge before it.
        b->SetPointAmount (c.kind, c.start);
        drag.hit.kind = c.kind;
        drag.dy = c.dy;
        b->NudgePoint (drag);
        EXPECT_EQ (b->GetPointAmount (c.kind), c.expect);
    }
    // kinds that name no point change nothing
    b->m_amount = 5;
    b->SetPointAmount (0, 9);
    // Kind 2 would be a second mid point, which this bend does not have.
    b->SetPointAmount (2, 9);
    b->SetPointAmount (-32767, 9);
    EXPECT_EQ (b->m_amount, 5);
    // The 3 is what the last case of the table left in the point.
    EXPECT_EQ (b->GetBendPoint (0)->amount, 3);
}

TEST_F (BendTest, TypeFiveOverOneBarHasThirdsAndIsOneHundredTenBytes)
{
    BuildFourNotes();
    CBend* b = Bend (5, 0, 3);
    EXPECT_EQ (b->GetLength(), 110);
    // The points are thirds of the 256 slots insertion assumes. The helper moves the end to the
    // fourth note afterwards, and that does not shift them.
    EXPECT_EQ (b->GetBendPoint (0)->slot, 85);
    EXPECT_EQ (b->GetBendPoint (1)->slot, 170);
    // the record stays walkable in its bar
    int bends = 0;
    // Walking the bar steps from record to record by length. If the length did not match the bytes
    // added for the two points, the walk would lose its place and the counts of bends or notes
    // would be wrong.
    for (CScoreItem* p = nullptr; Bar (0)->GetNextItem (p, BEND_OBJ);)
        ++bends;
    EXPECT_EQ (bends, 1);
    EXPECT_EQ (Notes (0).size(), 4u);
}

TEST_F (BendTest, DrawsArrowsDashesAndTexts)
{
    BuildFourNotes();
    CBend* b = Bend (4, 0, 3);
    b->m_amount = -4;
    b->GetBendPoint (0)->amount = 2;
    CRecordingArtist artist (800, 400);
    const TDrawContext dc = DrawIn (0, artist);
    b->Draw (dc);
    EXPECT_EQ (artist.Calls ("DrawArrow").size(), 2u);
    EXPECT_TRUE (artist.Texts().contains ("-Full"));
    EXPECT_TRUE (artist.Texts().contains ("1/2"));
    const auto arrows = artist.Calls ("DrawArrow");
    // the first arrow of a type-4 bend rises straight above its start
    EXPECT_EQ (arrows[0].args[0], arrows[0].args[2]);

    artist.Clear();
    // The record is turned into a slide in place: its length stays 110 while the count says no
    // points. A slide has no arrows and draws one line.
    b->m_type = CBend::kSlide;
    b->m_amount = 0;
    b->m_numMidPoints = 0;
    b->Draw (dc);
    EXPECT_TRUE (artist.Calls ("DrawArrow").empty());
    EXPECT_EQ (artist.Calls ("DrawLine").size(), 1u);
}

TEST_F (BendTest, HitKindsAndDrags)
{
    BuildFourNotes();
    CBend* b = Bend (3, 0, 3);
    CRecordingArtist artist (800, 400);
    MeasureWith (0, artist);
    TPoint pts[8];
    // Three points: the start, one mid point and the end. The order matters below, where they are
    // expected to hit as kinds 0, 1 and 100.
    ASSERT_EQ (b->CalcShape (FixturePlace (*Bar (0), &artist), pts), 3);
    THitInfo hit {};
    ASSERT_TRUE (b->HitTest (FixturePlace (*Bar (0), &artist), pts[0], hit));
    EXPECT_EQ (hit.kind, 0);
    ASSERT_TRUE (b->HitTest (FixturePlace (*Bar (0), &artist), pts[1], hit));
    EXPECT_EQ (hit.kind, 1);
    ASSERT_TRUE (b->HitTest (FixturePlace (*Bar (0), &artist), pts[2], hit));
    EXPECT_EQ (hit.kind, 100);
    const TRect r = b->GetRect (FixturePlace (*Bar (0), &artist));
    for (const TPoint& p : { pts[0], pts[1], pts[2] })
        EXPECT_TRUE (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h);

    // a mid point dragged onto the end stays 50 slots before it
    TDragInfo drag;
    drag.hit.kind = 1;
    // Part 0 drags the point itself, part 1 the text that belongs to it.
    drag.hit.part = 0;
    drag.slotDX = 2000;
    b->DragBy (drag);
    // The point's slot counts from the start of the bend, so m_slot is added before it is compared
    // with the end. The far drag to the left is stopped the same way, 50 slots after the start.
    EXPECT_EQ (b->m_slot + b->GetBendPoint (0)->slot, b->m_endSlot - 50);
    drag.slotDX = -5000;
    b->DragBy (drag);
    EXPECT_EQ (b->GetBendPoint (0)->slot, 50);

    // the end text
    b->m_txHOffset = b->m_txVOffset = 0;
    drag = TDragInfo {};
    drag.hit.kind = 0;
    drag.hit.part = 1;
    drag.dx = 7;
    drag.dy = -9;
    b->DragBy (drag);
    EXPECT_EQ (b->m_txHOffset, 7);
    EXPECT_EQ (b->m_txVOffset, -9);
    EXPECT_EQ (b->m_startHOffset, 0);

    // the start of a bend is dropped as the whole item
    drag.hit.part = 0;
    drag.hit.kind = 0;
    b->DragBy (drag);
    EXPECT_EQ (drag.hit.kind, -32767);
    EXPECT_EQ (b->m_startHOffset, 7);
}

TEST_F (BendTest, NoteFlagsDeleteAndSlides)
{
    BuildFourNotes();
    CBend* b = Bend (2, 0, 1);
    EXPECT_TRUE (Notes (0)[0]->HasEndBend());
    EXPECT_TRUE (Notes (0)[1]->HasStartBend());
    EXPECT_TRUE (b->CanMove());
    // Delete needs the bar to find the notes at both ends and take their bend flags off.
    b->Delete (Bar (0));
    EXPECT_TRUE (b->IsDeleted());
    EXPECT_FALSE (Notes (0)[0]->HasEndBend());
    EXPECT_FALSE (Notes (0)[1]->HasStartBend());

    CBend* s = Bend (CBend::kSlide, 2, 3);
    EXPECT_FALSE (s->CanMove());
    // A slide marks the heads and not the notes, so HasEndBend stays false even though the helper
    // makes the same calls for it.
    EXPECT_TRUE (Notes (0)[2]->GetHead (0)->Has (CHead::kSlideOut));
    EXPECT_TRUE (Notes (0)[3]->GetHead (0)->Has (CHead::kSlideIn));
    EXPECT_FALSE (Notes (0)[2]->HasEndBend());
}

TEST_F (BendTest, PlayEventCarriesThePlaybackRecord)
{
    BuildFourNotes();
    CBend* b = Bend (0, 1, 1);
    b->m_playback.ctrlNum0 = 12;
    b->m_offsetClock = 5;
    TPlayEvent ev;
    EXPECT_EQ (b->GetPlayEvent (Bar (0), &gScreenArtist, ev), 1);
    // The bend starts on the second note, at clock 480, and its own offset of 5 is added.
    EXPECT_EQ (ev.startClock, 485);
    EXPECT_EQ (ev.playback.ctrlNum0, 12);
    TPlayback p;
    EXPECT_EQ (b->GetPlayback (p), 1);
}

TEST (Bend, OlderRecordsConvert)
{
    // a big-endian record with one point, version 1290: playback present, no part offsets
    alignas (8) uint8_t room[512] {};
    // 92 bytes: 40 and 10 for the fixed parts, 32 for playback and 10 for the point. Conversion
    // adds 8 bytes in front of the point, so it moves from offset 82 to 90 and the record ends at
    // 100.
    const int oldLength = 40 + 10 + 32 + 10;
    room[8] = 0;
    room[9] = (uint8_t) oldLength;
    room[10] = BEND_OBJ;
    room[40] = 3;                 // type
    room[41] = 2;                 // amount
    room[42] = 0, room[43] = 1;   // one point
    room[46] = 0, room[47] = 120; // txHOffset in old units
    const int pt = 40 + 10 + 32;
    room[pt + 1] = 4;                    // point amount
    room[pt + 2] = 0, room[pt + 3] = 64; // slot 64
    room[pt + 4] = 0xFF, room[pt + 5] = 0x88; // vOffset -120
    auto* b = static_cast<CBend*> (ConstructItem (BEND_OBJ, room));
    b->SetLength (oldLength);
    // The guard lives to the end of the test, so the cut records below are converted under version
    // 1290 too.
    TVersion v (1290);
    b->ConvertOld();
    EXPECT_EQ (b->GetLength(), 100);
    EXPECT_EQ (b->m_numMidPoints, 1);
    // Offsets are scaled by 25/6, 120 to 500 and -120 to -500, while the point's slot of 64 is
    // kept as it is.
    EXPECT_EQ (b->m_txHOffset, 500);
    EXPECT_EQ (b->GetBendPoint (0)->slot, 64);
    EXPECT_EQ (b->GetBendPoint (0)->vOffset, -500);
    EXPECT_EQ (b->GetBendPoint (0)->amount, 4);
    EXPECT_EQ (b->m_childOffsets[0], 0);

    // cut at every length: damage is reported, nothing is read past the record
    for (int len = 20; len < oldLength; ++len)
    {
        SCOPED_TRACE (len);
        alignas (8) uint8_t cut[512] {};
        // Just the first 8 bytes are taken over, because room has already been converted. The
        // remaining fields start as zero and get what the check needs: the type and a count of
        // one.
        std::memcpy (cut, room, 8);
        cut[10] = BEND_OBJ;
        cut[42] = 0, cut[43] = 1;
        auto* c = static_cast<CBend*> (ConstructItem (BEND_OBJ, cut));
        c->SetLength (len);
        EXPECT_THROW (c->ConvertOld(), TError);
    }
}
