/*
 * Tests dynamics both as drawn items and as bare records. The DynamicTest cases put a dynamic into
 * a built bar, draw or measure it with a recording artist and compare glyphs and positions; they
 * need BuildBars first, because slots and the staff's scale come from that bar. The DynamicRecord
 * cases use no score and check value ranges, XML, the reader's repairs and the link to a track's
 * volume controller.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "MarkItemsFixture.h"
#include "items/CDynamic.h"
#include "score/ConstructItem.h"
#include "score/CTrack.h"
#include "support/DrawingFixture.h"

namespace
{
juce::String Glyph (int code) { return juce::String::charToString ((juce::juce_wchar) code); }

// The reader's path: the class built over zeroed bytes, then ReadXML.
struct TReadDynamic
{
    // The item Read returns lives in these bytes, so its pointer is good only as long as this
    // object, and a second Read builds over the first item.
    alignas (8) uint8_t bytes[CDynamic::kLength + 64] {};
    CDynamic* Read (const juce::String& xml)
    {
        auto e = juce::parseXML (xml);
        EXPECT_NE (e, nullptr);
        new (bytes) CBarItem();
        auto* d = static_cast<CDynamic*> (ConstructItem (DYNAMIC_OBJ, bytes));
        d->ReadXML (*e);
        return d;
    }
};

class DynamicTest : public MarkItemsFixture
{
protected:
    // Draws a dynamic of `kind` in bar 0 at the slot of its second note; the recorded glyphs.
    std::vector<TGlyph> DrawKind (int kind, bool parens, bool stemDown)
    {
        CDynamic d;
        d.IBarItem (0, 480, Notes (0)[1]->m_slot);
        d.SetKind (kind);
        d.SetEnclosureType (parens ? 1 : 0);
        d.SetStemDownPlacement (stemDown);
        // Everything has to be set on d before this point, since it is the placed item that is
        // drawn and deleted.
        CDynamic* placed = Insert (0, d);
        CRecordingArtist artist (800, 600);
        const TDrawContext dc = DrawIn (0, artist);
        // Drops whatever DrawIn recorded, so that the glyphs returned come from the one Draw
        // below.
        artist.Clear();
        placed->Draw (dc);
        // Tests call this several times on the same bar, so each dynamic is taken out before the
        // next one goes in.
        placed->Delete (nullptr);
        return Glyphs (artist);
    }
};
} // namespace

TEST_F (DynamicTest, DrawsTheGlyphOfItsKind)
{
    BuildBars (1);
    for (int kind : { 0, 5, 10, 15 })
    {
        SCOPED_TRACE (kind);
        const auto g = DrawKind (kind, false, false);
        ASSERT_EQ (g.size(), 1u);
        EXPECT_EQ (g[0].text, Glyph (gDynamicGlyphs[kind].code));
    }
    // The loop reads its expected codes from the table itself, so one entry is also pinned by
    // value.
    EXPECT_EQ (gDynamicGlyphs[5].code, 0xE52D);
}

TEST_F (DynamicTest, ParenthesesKeepTheGapOfTheKind)
{
    BuildBars (1);
    // left gap = glyph x - left parenthesis x, which includes the parenthesis width
    auto leftGap = [this] (int kind) {
        const auto g = DrawKind (kind, true, false);
        EXPECT_EQ (g.size(), 3u);
        // The dynamic is recorded first, then the left and the right parenthesis. Without all
        // three the gap is 0, which avoids indexing past the end.
        return g.size() == 3 ? g[0].x - g[1].x : 0.0;
    };
    const int units75 = StaffOf (0)->UnitsToScreen (score.get(), 75, 0);
    // Both gaps include the same parenthesis width, so subtracting the gap of kind 10 cancels it
    // and leaves only the difference between the kinds. The tolerance of 1 covers rounding to
    // screen units.
    EXPECT_NEAR (leftGap (6) - leftGap (10), units75, 1.0) << "f against sf";
    EXPECT_NEAR (leftGap (3) - leftGap (10), StaffOf (0)->UnitsToScreen (score.get(), 50, 0), 1.0) << "p against sf";
    const auto g = DrawKind (6, true, false);
    ASSERT_EQ (g.size(), 3u);
    EXPECT_EQ (g[1].text, Glyph (0xE092));
    EXPECT_EQ (g[2].text, Glyph (0xE093));
    EXPECT_LT (g[1].y, g[0].y) << "parentheses are raised";
}

TEST_F (DynamicTest, UnderAStemUpNoteTheGlyphStandsHalfASpaceRight)
{
    BuildBars (1);
    // Slot and kind are the same in both draws, so the difference in x comes from the stem
    // placement alone.
    const double up = DrawKind (6, false, false)[0].x;
    const double down = DrawKind (6, false, true)[0].x;
    EXPECT_NEAR (up - down, StaffOf (0)->UnitsToScreen (score.get(), 50, 0), 1.0);
}

TEST_F (DynamicTest, RectangleCoversTheDrawnGlyphAndFollowsTheDynamicsLine)
{
    BuildBars (1);
    CDynamic d;
    d.IBarItem (0, 0, Notes (0)[0]->m_slot);
    d.SetKind (6);
    CDynamic* placed = Insert (0, d);
    CRecordingArtist artist (800, 600);
    MeasureWith (0, artist);
    const TRect r = placed->GetRect (FixturePlace (*Bar (0), &artist));
    const TPoint a = placed->GetAnchor (*score->GetBar (0), *StaffOf (0));
    EXPECT_GT (r.w, 0);
    // y grows downward: the rectangle's bottom lies 56 units below the anchor.
    EXPECT_EQ (r.y + r.h, a.y + StaffOf (0)->UnitsToScreen (score.get(), 7 * 8, 0));
    // The staff's line is moved and the dynamic itself is not touched, which shows that the
    // anchor's height is taken from the staff at each call. The anchor in a dates from before the
    // move.
    StaffOf (0)->m_dynamicOffsets[0] = (int16_t) (StaffOf (0)->m_dynamicOffsets[0] + 400);
    const int lineY = StaffOf (0)->OffsetToY (score->GetBar (0)->GetPage(), StaffOf (0)->m_dynamicOffsets[0], 0);
    EXPECT_EQ (placed->GetAnchor (*score->GetBar (0), *StaffOf (0)).y, lineY);
    EXPECT_GT (placed->GetAnchor (*score->GetBar (0), *StaffOf (0)).y, a.y);
}

TEST (DynamicRecord, ControllerNumberAndValueAreKeptInRange)
{
    // A controller number outside 0 to 127 is replaced by 7, not clamped: 128 gives 7, not 127.
    // The value below is clamped instead, so 300 gives 127.
    struct Case
    {
        int in, ctrl;
    } cases[] = { { 0, 0 }, { 11, 11 }, { 127, 127 }, { 128, 7 }, { 200, 7 }, { -1, 7 } };
    for (const Case& c : cases)
    {
        CDynamic d;
        d.SetCtrlNum (c.in);
        EXPECT_EQ (d.m_ctrl, c.ctrl) << c.in;
    }
    CDynamic d;
    d.SetCtrlValue (300);
    EXPECT_EQ (d.m_value, 127);
    d.SetCtrlValue (-5);
    EXPECT_EQ (d.m_value, 0);
    EXPECT_EQ (d.GetCtrlValue(), -1) << "a velocity dynamic has no controller value";
    // The play type decides which getter answers, and the other one returns -1. The 0 stored
    // before the switch now counts as the controller value.
    d.SetPlayType (1);
    EXPECT_EQ (d.GetCtrlValue(), 0);
    EXPECT_EQ (d.GetVelocity(), -1);
}

TEST (DynamicRecord, XmlKeepsParenthesesPlacementAndPartOffsets)
{
    CDynamic d;
    d.IBarItem (2, 480, 300);
    d.SetKind (12);
    d.SetEnclosureType (1);
    d.SetStemDownPlacement (true);
    d.SetOpaque (true);
    d.SetAllVoices();
    d.m_value = 96;
    d.m_vOffset = -150;
    d.m_channelNum = 3;
    d.m_childOffset[0] = 20;
    d.m_childOffset[1] = -35;
    auto e = Write (d);
    EXPECT_EQ (e->getTagName(), "Dynamic");
    EXPECT_EQ (e->getStringAttribute ("childOffset"), "20,-35");
    TReadDynamic r;
    CDynamic* back = r.Read (e->toString());
    // The comparison starts at byte 8, past the class pointer, which is not part of the record's
    // data.
    EXPECT_EQ (std::memcmp (back->Bytes() + 8, d.Bytes() + 8, CDynamic::kLength - 8), 0);
    EXPECT_FALSE (back->IsDeleted());
}

TEST (DynamicRecord, ReaderDefaultsAndRepairs)
{
    TReadDynamic r;
    CDynamic* d = r.Read ("<Dynamic status=\"20\" index=\"6\" value=\"90\" playType=\"1\" voiceNum=\"4\" channelNum=\"2\"/>");
    EXPECT_EQ (d->m_ctrl, 7) << "a missing ctrl reads 7";
    EXPECT_EQ (d->m_channelNum, 4) << "voiceNum wins";
    EXPECT_EQ (d->GetCtrlNum(), 7);
    EXPECT_FALSE (d->HasParens());
    EXPECT_FALSE (d->IsDeleted());

    // a kind outside the glyph table is dropped; a staff past the dynamics lines is clamped
    for (const char* index : { "16", "-1", "300" })
    {
        TReadDynamic bad;
        CDynamic* b = bad.Read (juce::String ("<Dynamic status=\"20\" index=\"") + index + "\"/>");
        EXPECT_TRUE (b->IsDeleted()) << index;
        // Even a dropped item ends with an index inside the glyph table, so looking up its glyph
        // stays within bounds.
        EXPECT_GE (b->m_index, 0);
        EXPECT_LT (b->m_index, kNumDynamicKinds);
    }
    TReadDynamic staff;
    CDynamic* s = staff.Read ("<Dynamic status=\"20\" index=\"2\"/>");
    s->SetStaff (6);
    auto e = Write (*s);
    TReadDynamic again;
    EXPECT_EQ (again.Read (e->toString())->GetStaff(), 3);
}

TEST (DynamicRecord, UpdateChannelFollowsTheTracksVolumeController)
{
    CTrack track;
    // With -1 the track has no volume controller, so the dynamic falls back to a velocity one and
    // its controller from 11 to 7.
    track.m_volumeController = -1;
    CDynamic d;
    d.SetPlayType (1);
    d.SetCtrlNum (11);
    d.UpdateChannel (track);
    EXPECT_EQ (d.GetPlayType(), 0);
    EXPECT_EQ (d.m_ctrl, 7);
    // The same dynamic turns back into a controller one and takes the track's number, so the
    // fallback is not final.
    track.m_volumeController = 11;
    d.UpdateChannel (track);
    EXPECT_EQ (d.GetPlayType(), 1);
    EXPECT_EQ (d.GetCtrlNum(), 11);
}
