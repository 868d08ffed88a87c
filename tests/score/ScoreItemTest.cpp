/*
 * Checks that score items keep their data when they are built over raw bytes, changed through
 * setters, coloured for drawing or passed through XML. The construction tests lay out a record in
 * memory, with its length, status and sometimes further fields, and let ConstructItem build an
 * object on it, so that object and bytes can be compared. The tests of bar items and data items
 * start from default objects and read back what their setters stored. The colour tests change the
 * global preferences, so their fixture saves and restores them around each test.
 */
#include <gtest/gtest.h>
#include "score/ConstructItem.h"
#include "score/CBarItem.h"
#include "score/CData.h"
#include "score/CArrayItem.h"
#include <cstring>
#include <vector>
#include "app/TPreferences.h"
#include "drawing/CRecordingArtist.h"
#include "drawing/TDrawContext.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TItemPlace.h"

namespace
{
// A zeroed record area of `len` bytes holding the given status and length.
struct TRecordBytes
{
    // ConstructItem builds its object in this buffer, hence the alignment. The buffer must outlive
    // the item, and a record used with it must fit into 256 bytes.
    alignas (8) uint8_t bytes[256] = {};
    TRecordBytes (int status, int len)
    {
        // The length is a 16-bit value at byte 8 and the status is the single byte at 10. Fields
        // from byte 11 on stay zero unless a test fills them in.
        const int16_t l = (int16_t) len;
        std::memcpy (bytes + 8, &l, 2);
        bytes[10] = (uint8_t) status;
    }
};
} // namespace

TEST (ConstructItem, KeepsStoredLengthAndBuildsTheCodesClass)
{
    TRecordBytes r (CONTROLLER_OBJ, 24);
    CScoreItem* item = ConstructItem (CONTROLLER_OBJ, r.bytes);
    EXPECT_NE (dynamic_cast<CData*> (item), nullptr);
    EXPECT_EQ (item->GetStatus(), 171);
    EXPECT_EQ (item->GetLength(), 24);
}

TEST (ConstructItem, OldJumperResolvesBySubtypeAtByte18)
{
    struct Case { int sub; int status; };
    // The old code does not survive construction: the subtype picks the present status. Subtypes 9
    // and 10 both become endings, 8 a jumper and 3 a text jumper.
    for (auto c : { Case { 9, ENDING_OBJ }, Case { 10, ENDING_OBJ }, Case { 8, JUMPER_OBJ }, Case { 3, TEXTJUMPER_OBJ } })
    {
        SCOPED_TRACE (c.sub);
        TRecordBytes r (OLDJUMPER_OBJ, 86);
        r.bytes[18] = (uint8_t) c.sub;
        EXPECT_EQ (ConstructItem (OLDJUMPER_OBJ, r.bytes)->GetStatus(), c.status);
    }
    // Old graphics keep their subtype at byte 18 too; 1 gives the rounded rectangle.
    TRecordBytes g (OLDGRAPHIC_OBJ, 78);
    g.bytes[18] = 1;
    EXPECT_EQ (ConstructItem (OLDGRAPHIC_OBJ, g.bytes)->GetStatus(), GRRNDRECT_OBJ);
}

TEST (ConstructItem, CodeWithoutClassGetsPlainRecordMarkedDeleted)
{
    TRecordBytes r (METER_OBJ, 28);
    CScoreItem* item = ConstructItem (METER_OBJ, r.bytes);
    EXPECT_EQ (dynamic_cast<CBarItem*> (item), nullptr);
    EXPECT_EQ (item->GetStatus(), 15);
    EXPECT_EQ (item->GetLength(), 28);
    // The value 2 in byte 13 is the deleted mark. It is read from the raw bytes, which shows that
    // construction wrote it into the record itself.
    EXPECT_TRUE (r.bytes[13] & 2);
    EXPECT_EQ (item->GetClock(), 0);
    EXPECT_FALSE (IsBarItemStatus (METER_OBJ));
    EXPECT_FALSE (IsBarItemStatus (TRACK_OBJ));
    EXPECT_TRUE (IsBarItemStatus (NOTE_OBJ));
    EXPECT_FALSE (IsBarItemStatus (LYRICLINE_OBJ)); // a damaged old measure could list one
}

// Item lists read every record as a measure item (clock, flags): whatever code a list accepts
// must build a measure-item class, or a damaged file puts another kind of record among them.
TEST (ConstructItem, EveryCodeAnItemListTakesBuildsAMeasureItem)
{
    // 4096 eight-byte words give 32768 aligned bytes, far more than TRecordBytes has, because the
    // loop builds whatever class belongs to each accepted code.
    std::vector<uint64_t> room (4096);
    for (int status = 0; status < 256; ++status)
    {
        if (! IsBarItemStatus (status))
            continue;
        // Cleared on every round, so that no field left by the previous item reaches the next one.
        std::fill (room.begin(), room.end(), 0);
        auto* bytes = reinterpret_cast<uint8_t*> (room.data());
        const int16_t len = 64;
        std::memcpy (bytes + 8, &len, 2);
        bytes[10] = (uint8_t) status;
        CScoreItem* item = ConstructItem (status, bytes);
        EXPECT_NE (dynamic_cast<CBarItem*> (item), nullptr) << "code " << status;
    }
}

TEST (ConstructItem, KeepsTheBytesInPlace)
{
    // The fields are filled in before construction, so they come back only if the constructor
    // leaves the stored bytes alone. Type and bar count take the last eight of the 28 bytes, at 20
    // and 24.
    TRecordBytes r (LINEBREAK_OBJ, 28);
    const int32_t type = 3, bars = 5;
    std::memcpy (r.bytes + 20, &type, 4);
    std::memcpy (r.bytes + 24, &bars, 4);
    // The clock is stored low byte first: 0x01e0 is 256 + 224 = 480.
    r.bytes[14] = 0xe0; // clock 480
    r.bytes[15] = 0x01;
    auto* item = static_cast<CBarItem*> (ConstructItem (LINEBREAK_OBJ, r.bytes));
    EXPECT_EQ (item->GetClock(), 480);
    juce::XmlElement e ("LineBreak");
    item->WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("type"), 3);
    EXPECT_EQ (e.getIntAttribute ("numBars"), 5);
}

TEST (ScoreItem, LengthTableAndNames)
{
    struct Case { int status; int sub; int length; const char* name; };
    // The size can depend on the subtype, as the three graphics show. Old codes give the size and
    // name of what they turn into, status 175 has a size but no name, and the unknown status 99
    // gives 0 and an empty name.
    const Case cases[] = {
        { GRAPHIC_OBJ, 1, 78, "Graphic" }, { GRAPHIC_OBJ, 4, 84, "Graphic" }, { GRAPHIC_OBJ, 9, 76, "Graphic" },
        { 175, 0, 20, "" }, { LYRICLINE_OBJ, 0, 54, "" }, { TRACK_OBJ, 0, 11488, "CTrack" },
        { EOB_OBJ, 0, 20, "EOB" }, { 99, 0, 0, "" }, { OLDJUMPER_OBJ, 9, 114, "FirstEnding" },
        { OLDJUMPER_OBJ, 8, 30, "Repeat" }, { OLDGRAPHIC_OBJ, 1, 78, "GraphicRndRect" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        EXPECT_EQ (CScoreItem::SizeForStatus (c.status, c.sub), c.length);
        EXPECT_EQ (CScoreItem::XMLNameForStatus (c.status, c.sub), juce::String (c.name));
    }
}

TEST (ScoreItem, HairpinNameFollowsDirection)
{
    TRecordBytes r (HAIRPIN_OBJ, 132);
    CScoreItem* item = ConstructItem (HAIRPIN_OBJ, r.bytes);
    // The record's own fields are all zero, and that reads as a crescendo.
    EXPECT_EQ (item->GetXMLName(), "Crescendo");
}

TEST (ScoreItem, ClearKeepsLengthAndStatus)
{
    TRecordBytes r (NOTE_OBJ, 44);
    // Fills bytes 11 to 44. The record ends at byte 43, so byte 44 is a guard that shows whether
    // Clear runs one byte too far.
    std::memset (r.bytes + 11, 0x5a, 34);
    CScoreItem* item = ConstructItem (NOTE_OBJ, r.bytes);
    item->Clear();
    EXPECT_EQ (item->GetLength(), 44);
    EXPECT_EQ (item->GetStatus(), NOTE_OBJ);
    for (int i = 11; i < 44; ++i)
        EXPECT_EQ (r.bytes[i], 0) << i;
    EXPECT_EQ (r.bytes[44], 0x5a); // nothing past the record
}

TEST (ScoreItem, HeaderXml)
{
    CBarItem item;
    juce::XmlElement e ("EOB");
    // The qualified call writes the header alone and passes over the clock and slot that CBarItem
    // adds.
    item.CScoreItem::WriteXML (e);
    EXPECT_EQ (e.getIntAttribute ("length"), 12);
    EXPECT_FALSE (e.hasAttribute ("scalePct"));
}

TEST (ScoreItem, PlainRecordGeometryIsEmpty)
{
    TRecordBytes r (METER_OBJ, 28);
    CScoreItem* item = ConstructItem (METER_OBJ, r.bytes);
    THitInfo hit {};
    const TItemPlace nowhere { .artist = &gScreenArtist };
    EXPECT_FALSE (item->PtInItem (nowhere, TPoint { 0, 0 }, hit));
    // The rectangle encloses the origin, and still a plain record is not in it: it has no extent
    // anywhere.
    EXPECT_FALSE (item->IsInRect (nowhere, TRect { -10, -10, 20, 20 }));
    // Without a score there is no zoom, and 16 units make one pixel: 32 / 16 = 2.
    EXPECT_EQ (item->PageToPixels16 (nullptr, 32), 2);
    EXPECT_FLOAT_EQ (item->PageToPixelsF (nullptr, 32), 2.0f);
}

TEST (ArrayItem, CopyToKeepsNumberAndLastBit)
{
    struct TRec : CArrayItem
    {
        TRec() { m_length = 24; m_status = BAR_OBJ; }
        int32_t extra[2] = { 0, 0 };
    };
    TRec a, b;
    a.m_number = 3;
    a.m_flags = 1;
    a.extra[0] = 77;
    b.m_number = 7;
    b.m_flags = CArrayItem::kLastFlag;
    // The selection comes over from a, while b keeps its own number and last bit. This lets a copy
    // land in an array slot without upsetting the numbering or the end mark.
    a.CopyTo (&b);
    EXPECT_EQ ((int) b.m_number, 7);
    EXPECT_TRUE (b.IsLast());
    EXPECT_TRUE (b.IsSelected());
    EXPECT_EQ (b.extra[0], 77);
}

TEST (BarItem, SlotClockAndAttributes)
{
    CBarItem item;
    item.m_status = NOTE_OBJ;
    // SetSlot caps at 1023 but lets negative values through; ChangeSlot stores even 1500 as it is.
    item.SetSlot (1500);
    EXPECT_EQ (item.GetSlot(), 1023);
    item.SetSlot (-5);
    EXPECT_EQ (item.GetSlot(), -5);
    item.ChangeSlot (nullptr, 1500);
    EXPECT_EQ (item.GetSlot(), 1500);
    // The second argument says whether a negative clock is allowed; without it -10 becomes 0.
    item.SetClock (-10, false);
    EXPECT_EQ (item.GetClock(), 0);
    item.SetClock (-10, true);
    EXPECT_EQ (item.GetClock(), -10);
    item.SetClock (960, false);
    // The offset changes only the play clock: 960 - 20 = 940.
    item.SetOffsetClock (-20);
    EXPECT_EQ (item.GetPlayClock(), 940);
    // A set colour is stored one above its palette index, so 7 reads back as 6. This leaves 0 free
    // to mean no colour of its own.
    item.SetColor (7);
    EXPECT_EQ (item.GetColor(), 6);
}

TEST (BarItem, PlainItemWritesOnlyHeaderClockAndSlot)
{
    CBarItem item;
    item.m_status = REST_OBJ;
    item.IBarItem (0, 480, 200);
    EXPECT_EQ (item.GetLength(), 26);
    juce::XmlElement e ("Rest");
    item.WriteXML (e);
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add (e.getAttributeName (i));
    // Voice, staff, flags and the like are left out while they hold their defaults, so a plain
    // item writes just these four attributes.
    EXPECT_EQ (names.joinIntoString (","), "length,status,clock,slot");

    item.SetVoice (3);
    item.SetStaff (2);
    item.SetMute (true);
    item.SetHidden (true);
    item.SetAlterId (5);
    item.SetColor (12);
    item.SetOffsetClock (-7);
    // The selection is set here but must not come back from the XML, unlike the values above it.
    item.SetSelected (true);
    juce::XmlElement full ("Rest");
    item.WriteXML (full);
    CBarItem back;
    back.ReadXML (full);
    EXPECT_EQ (back.GetVoice(), 3);
    EXPECT_EQ (back.GetStaff(), 2);
    EXPECT_TRUE (back.IsMute());
    EXPECT_TRUE (back.IsHidden());
    EXPECT_EQ (back.GetAlterId(), 5);
    // Compares the stored field, because GetColor would give 11.
    EXPECT_EQ ((int) back.m_color, 12);
    EXPECT_EQ (back.GetOffsetClock(), -7);
    EXPECT_FALSE (back.IsSelected());
    EXPECT_EQ (back.GetLength(), 26);
}

TEST (BarItem, NegativeClockReadsAsZero)
{
    juce::XmlElement e ("Rest");
    e.setAttribute ("clock", -5);
    CBarItem item;
    item.ReadXML (e);
    EXPECT_EQ (item.GetClock(), 0);
}

TEST (BarItem, StreamKeys)
{
    CBarItem item;
    item.m_status = NOTE_OBJ;
    item.SetVoice (2);
    item.SetStaff (1);
    // The key holds staff, then voice, and -1 matches any value. Match honours that wildcard,
    // whereas IsInSV below does not take kAllSV as containing the item.
    EXPECT_TRUE ((TItemSV { -1, 2 }).Match (&item));
    EXPECT_TRUE (kAllSV.Match (&item));
    EXPECT_FALSE ((TItemSV { 0, 2 }).Match (&item));
    EXPECT_FALSE (item.IsInSV (kAllSV));
    // Each staff takes eight indices, so staff 1 and voice 2 give 8 + 2 = 10.
    EXPECT_EQ (item.GetSVIndex(), 10);
    item.Delete (nullptr);
    // A deleted item matches no key, not even the one for all staves and voices.
    EXPECT_FALSE (kAllSV.Match (&item));
}

TEST (Data, BytesInSlotField)
{
    CData bend;
    bend.m_status = PITCHBEND_OBJ;
    // A bend joins two 7-bit halves, the low one first, around a centre of 8192: 64 * 128 + 0 -
    // 8192 = 0. The top value 8191 therefore needs 127 in both halves, and -8192 needs 0 in both.
    bend.SetData (0, 64);
    EXPECT_EQ (bend.GetValue(), 0);
    bend.SetValue (8191);
    EXPECT_EQ (bend.GetData1(), 127);
    EXPECT_EQ (bend.GetData2(), 127);
    bend.SetValue (-8192);
    EXPECT_EQ (bend.GetData1(), 0);
    EXPECT_EQ (bend.GetData2(), 0);

    CData ctrl;
    ctrl.SetData (7, 100);
    EXPECT_EQ (ctrl.GetValue(), 100);
    // The data bytes share the slot field, with the first one in the low byte: 7 + 100 * 256 =
    // 25607. Setting the slot of such an item would overwrite its data.
    EXPECT_EQ ((uint16_t) ctrl.m_slot, 7 | (100 << 8));
    EXPECT_TRUE (ctrl.IsControllerNum (7));
    // For a controller the value is the second byte alone, so its number 7 stays.
    ctrl.SetValue (5);
    EXPECT_EQ (ctrl.GetData1(), 7);
}

namespace
{
// A bar item with a vertical offset of its own, for the geometry steps of the base class.

// Keeps the palette indices chosen, not only the colours they give.
struct TIndexArtist : CRecordingArtist
{
    std::vector<int> indices;
    void SetColorIndex (int index) override
    {
        indices.push_back (index);
        // The base class still gets the call, so its own recording goes on as usual.
        CRecordingArtist::SetColorIndex (index);
    }
};

struct ColourTest : ::testing::Test
{
    // Copied when the fixture is constructed, before SetUp puts the defaults into gPrefs.
    TPreferences saved = gPrefs;
    TIndexArtist artist;
    void SetUp() override
    {
        TPreferences::SetDefaults (gPrefs);
    }
    void TearDown() override
    {
        gPrefs = saved;
    }
    // -1 means that no colour was set at all, which palette index 0 could not tell.
    int LastColour() const { return artist.indices.empty() ? -1 : artist.indices.back(); }
};
} // namespace

TEST_F (ColourTest, ItemColourOrTheVoiceColourOfThePreferences)
{
    struct Case
    {
        int color, voice, expected;
    };
    // Colour 0 falls back to the table entry for the item's voice. Any other colour wins over the
    // voice and is one above its index, so 8 gives 7 even with voice 2.
    for (const Case& c : { Case { 0, 0, 0 }, Case { 0, 1, 5 }, Case { 0, 2, 60 }, Case { 0, 7, 72 }, Case { 8, 2, 7 } })
    {
        SCOPED_TRACE (::testing::Message() << "colour " << c.color << " voice " << c.voice);
        CBarItem item;
        item.m_status = NOTE_OBJ;
        item.SetVoice (c.voice);
        item.SetColor (c.color);
        EXPECT_EQ (item.ColourWith (gPrefs.m_voiceColors), c.expected);
    }
    gPrefs.m_voiceColors[2] = 33;
    CBarItem item;
    item.SetVoice (2);
    EXPECT_EQ (item.ColourWith (gPrefs.m_voiceColors), 33);
}

TEST_F (ColourTest, DrawColourPrefersSelectionThenHiddenThenVoiceColours)
{
    CScore score;
    struct Case
    {
        bool selected, hidden, voiceColours;
        int voice, expected;
    };
    // Item: voice 2, no colour of its own.
    for (const Case& c : { Case { true, true, true, 3, 1 }, Case { false, true, true, 3, 12 }, Case { false, false, true, 3, 66 },
                           Case { false, false, true, -1, 60 }, Case { false, false, false, 3, 0 }, Case { false, false, false, -1, 0 } })
    {
        SCOPED_TRACE (::testing::Message() << c.selected << c.hidden << c.voiceColours << " voice " << c.voice);
        CBarItem item;
        item.m_status = NOTE_OBJ;
        item.SetVoice (2);
        TDrawContext dc;
        dc.artist = &artist;
        dc.score = &score;
        dc.drawHidden = c.hidden;
        dc.prefs = DrawPrefsOf (gPrefs);
        score.m_bShowVoiceColors = c.voiceColours;
        // Emptied for each case, so an expected 0 must come from a real call and not from the
        // reset of the case before.
        artist.indices.clear();
        item.SetDrawColor (dc, c.selected, c.voice);
        EXPECT_EQ (LastColour(), c.expected);
        item.ResetDrawColor (dc);
        EXPECT_EQ (LastColour(), 0);
    }
}

TEST (ScoreItem, PixelsToPageStartsFromTheZoomsInverse)
{
    // The search starts at the zoom's inverse and keeps it when that already gives the pixels:
    // at 100 % (a factor of 1.25) 100 pixels are 1280, not the 1292 found from above.
    CScore s;
    s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 1, false);
    CData item;
    const struct
    {
        int zoom, pixels, units;
    } cases[] = {
        { 100, 100, 1280 },
        { 175, 101, 808 },  // a factor of 2: 815 from above
        { 25, 100, 3200 },  // a factor of 0.5
        { 100, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zoom);
        s.m_zoomPct = (int16_t) c.zoom;
        // The zoom factor is (zoom + 25) / 100. At 175 it is 2, so 101 pixels give 50.5 here and
        // 50.5 * 16 = 808 units in the whole-number version.
        EXPECT_FLOAT_EQ (item.PixelsToPage (&s, (float) c.pixels), (float) c.pixels * 100.0f / (float) (c.zoom + 25));
        EXPECT_EQ (item.PixelsToPage16 (&s, c.pixels), c.units);
        // Converting the units back may lose a pixel to rounding but must not gain one.
        EXPECT_LE (item.PageToPixels16 (&s, c.units), c.pixels);
    }
    EXPECT_EQ (item.PixelsToPage16 (nullptr, 7), 112); // without a score, units are pixels
}
