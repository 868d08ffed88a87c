/*
 * Exercises the item buffer of a track bar: a run of records of differing length, inserted by
 * clock and closed by an end record. The first tests create, delete, pack, sort and copy records
 * and check the buffer's length and order. The next write a track bar to XML and read it back,
 * damaged elements included. The last build old BDAT chunks byte by byte and check that the reader
 * keeps what it can and reports damage through the test host. Creating or resizing a record can
 * move the others, so pointers are fetched again afterwards.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/CData.h"
#include "score/CBeatChart.h"
#include "score/CItemAltered.h"
#include "score/CLineBreak.h"
#include "score/ConstructItem.h"
#include "formats/CChunkFile.h"
#include "support/TestDocumentHost.h"
#include "app/AppGlobals.h"
#include "app/TError.h"

namespace
{
// Creates a record and fills its header, or returns null for a type the track bar refuses. The
// slot is simply half the clock. The pointer holds until the next insertion.
CBarItem* Make (CTrkBar& tb, int type, int clock, bool after = false)
{
    auto* r = static_cast<CBarItem*> (tb.CreateItem (type, clock, after));
    if (r != nullptr)
        r->IBarItem (0, clock, clock / 2);
    return r;
}

// Walks the raw records up to the end record, so unlike GetNextItem it meets the deleted ones and
// has to sort them out itself.
std::vector<int> Clocks (CTrkBar& tb, bool withDeleted = false)
{
    std::vector<int> v;
    for (CBarItem* r = tb.GetFirstItem(); r->m_status != EOB_OBJ; r = r->NextItem())
        if (withDeleted || ! r->IsDeleted())
            v.push_back (r->m_clock);
    return v;
}

// Type 0 asks for any type; deleted records and the end record are left out.
std::vector<int> Statuses (CTrkBar& tb)
{
    std::vector<int> v;
    for (CScoreItem* p = nullptr; tb.GetNextItem (p, 0);)
        v.push_back (p->GetStatus());
    return v;
}

juce::String ToIndentedText (const juce::XmlElement& e) { return e.toString (juce::XmlElement::TextFormat().withoutHeader()); }
} // namespace

TEST (TrkBar, NewTrackBarIsEmpty)
{
    CTrkBar tb;
    tb.Init (nullptr, 2, 5);
    CScoreItem* p = nullptr;
    EXPECT_FALSE (tb.GetNextItem (p, 0));
    EXPECT_EQ (p->GetStatus(), EOB_OBJ);
    // The failed search left p on the end record, not on null, so it must be reset before a new
    // search can start from the front.
    p = nullptr;
    EXPECT_FALSE (tb.GetNextNoteRest (p, kAllSV));
    EXPECT_EQ (tb.GetTotalLength(), 20);
    EXPECT_EQ ((int) tb.m_lineMap, 1984);
    EXPECT_EQ ((int) tb.m_number, 5);
    EXPECT_EQ (tb.GetLength(), 84);
}

TEST (TrkBar, CreateItemOrderAtSameClock)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    // Without the last argument a new record goes in front of those with the same clock, with it
    // behind them: 1, then 2 1, then 2 1 3. The record at clock 0 comes before all three.
    Make (tb, CONTROLLER_OBJ, 480)->SetValue (1);
    Make (tb, CONTROLLER_OBJ, 480)->SetValue (2);           // before the first
    Make (tb, CONTROLLER_OBJ, 480, true)->SetValue (3);     // after both
    Make (tb, CONTROLLER_OBJ, 0)->SetValue (4);
    std::vector<int> values;
    for (CScoreItem* p = nullptr; tb.GetNextItem (p, CONTROLLER_OBJ);)
        values.push_back (static_cast<CBarItem*> (p)->GetValue());
    EXPECT_EQ (values, (std::vector<int> { 4, 2, 1, 3 }));
    EXPECT_EQ (tb.CreateItem (METER_OBJ, 0), nullptr);
    EXPECT_EQ (tb.CreateItem (PICTURE_OBJ, 0), nullptr);
    EXPECT_EQ (tb.GetTotalLength(), 20 + 4 * 20);
}

// Every record the track bar creates holds all that its own layout describes, even on its
// own: a record copied to a block of exactly its length is read without a byte beyond it.
TEST (TrkBar, CreatedRecordsAreWellFormed)
{
    for (int status = 1; status < 256; ++status)
    {
        if (! IsBarItemStatus (status) || status == OLDJUMPER_OBJ || status == OLDGRAPHIC_OBJ)
            continue;
        SCOPED_TRACE (status);
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        CScoreItem* r = tb.CreateItem (status, 0);
        if (r == nullptr)
            continue;
        static_cast<CBarItem*> (r)->IBarItem (0, 0, 0);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
        std::vector<uint8_t> alone ((const uint8_t*) r, (const uint8_t*) r + r->GetLength());
        CScoreItem* copy = ConstructItem (status, alone.data());
        EXPECT_LE (copy->CalcLength(), (int) alone.size());
        juce::XmlElement e ("Item");
        // The output is not compared; writing makes the record read its fields out of a block of
        // exactly its own length.
        copy->WriteXML (e);
    }
}

TEST (TrkBar, DeletedRecordsAreSkippedAndPassedByInsertion)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    Make (tb, CONTROLLER_OBJ, 0)->Delete (&tb);
    Make (tb, PITCHBEND_OBJ, 0, true);
    EXPECT_EQ (tb.GetFirstItem()->m_status, CONTROLLER_OBJ); // inserted after the deleted one
    EXPECT_EQ (Statuses (tb), (std::vector<int> { PITCHBEND_OBJ }));
    // Deleting only marks the record, so its 20 bytes stay until PackItems: 60 bytes with the new
    // record and the end record, 40 after packing.
    EXPECT_EQ (tb.GetTotalLength(), 60);
    tb.PackItems();
    EXPECT_EQ (tb.GetTotalLength(), 40);
    EXPECT_TRUE (tb.GetItems()->IsWellFormed());
}

// A track bar that holds nothing packs to a fresh end record alone, whatever its end record
// carried before and whatever deleted records lay before it.
TEST (TrkBar, PackingAnEmptyTrackBarLeavesAFreshEndRecord)
{
    const CBarItem fresh;
    for (const int kind : { 0, 1, 2 }) // fresh, end record moved, a deleted record
    {
        SCOPED_TRACE (kind);
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        // Packing has to undo this clock, or the comparison with a fresh record fails.
        if (kind == 1)
            tb.GetFirstItem()->m_clock = 960;
        if (kind == 2)
            Make (tb, CONTROLLER_OBJ, 0)->Delete (&tb);
        tb.PackItems();
        ASSERT_EQ (tb.GetTotalLength(), kBarItemHeaderSize);
        EXPECT_EQ (std::memcmp (tb.GetFirstItem(), (const void*) &fresh, (size_t) kBarItemHeaderSize), 0);
    }
}

TEST (TrkBar, StreamFiltersAndAlterIds)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    auto* a = Make (tb, REST_OBJ, 0);
    a->SetVoice (2);
    a->SetStaff (1);
    auto* b = Make (tb, REST_OBJ, 480);
    b->SetVoice (2);
    Make (tb, REST_OBJ, 960);
    int n = 0;
    // Staff -1 matches any staff, so voice 2 on staff 1 and on staff 0 both count; the third rest
    // is in another voice.
    for (CScoreItem* p = nullptr; tb.GetNextRestSV (p, TItemSV { -1, 2 });)
        ++n;
    EXPECT_EQ (n, 2);
    EXPECT_EQ (tb.CountVoices(), 2);
    EXPECT_TRUE (tb.HasOtherVoices (TItemSV { 0, 2 }));

    auto* first = static_cast<CBarItem*> (tb.GetFirstItem());
    first->SetAlterId (7);
    EXPECT_EQ (tb.AssignAlterId (first), 7);
    auto* second = first->NextItem();
    // An id already set is kept, as with the 7 above; a record without one gets the lowest free
    // id, here 1.
    EXPECT_EQ (tb.AssignAlterId (second), 1);
    // Id 7 is taken by the first rest, so 1 is used in its place; after the loop 1 to 15 are all
    // in use and the next request gets -1. Clock 1000 keeps the new rests behind the three earlier
    // ones.
    for (int id = 2; id <= 15; ++id)
        Make (tb, REST_OBJ, 1000)->SetAlterId (id == 7 ? 1 : id);
    // Insertion moved the records: find the third rest again.
    EXPECT_EQ (tb.AssignAlterId (tb.GetFirstItem()->NextItem()->NextItem()), -1);

    tb.SetStaffSelected (4, true);
    EXPECT_FALSE (tb.IsStaffSelected (-32767));
    tb.SetStaffSelected (2, true);
    EXPECT_TRUE (tb.IsStaffSelected (-32767));
}

TEST (TrkBar, SortOrdersInsideOneClock)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    // Appended out of order, as readers do.
    alignas (8) uint8_t noteBytes[44] = {};
    // The header object is built in a zeroed block larger than itself, whose further bytes serve
    // as the note's fields behind the header.
    auto* note = new (noteBytes) CBarItem();
    note->m_status = NOTE_OBJ;
    note->IBarItem (0, 480, 0);
    note->SetStaff (1);
    tb.GetItems()->Append (note);
    // Append has taken its own copy, so the same object can be changed and appended once more.
    // Staff 1 went in first, so sorting has to swap the two notes.
    note->SetStaff (0);
    tb.GetItems()->Append (note);
    alignas (8) uint8_t clefBytes[24] = {};
    auto* clef = new (clefBytes) CBarItem();
    clef->m_status = CLEF_OBJ;
    clef->IBarItem (0, 480, 0);
    tb.GetItems()->Append (clef);
    CBarItem data;
    data.m_status = CONTROLLER_OBJ;
    data.IBarItem (0, 0, 0);
    tb.GetItems()->Append (&data);
    alignas (8) uint8_t hairpinBytes[132] = {}, dynBytes[46] = {};
    auto* hairpin = new (hairpinBytes) CBarItem();
    hairpin->m_status = HAIRPIN_OBJ;
    hairpin->IBarItem (0, 960, 0);
    auto* dyn = new (dynBytes) CBarItem();
    dyn->m_status = DYNAMIC_OBJ;
    dyn->IBarItem (0, 960, 0);
    tb.GetItems()->Append (hairpin);
    tb.GetItems()->Append (dyn);
    tb.SortItems();
    // Clock decides first; at 480 the clef comes before the notes and at 960 the dynamic before
    // the hairpin, each against the order of appending.
    EXPECT_EQ (Statuses (tb), (std::vector<int> { CONTROLLER_OBJ, CLEF_OBJ, NOTE_OBJ, NOTE_OBJ, DYNAMIC_OBJ, HAIRPIN_OBJ }));
    CScoreItem* p = nullptr;
    tb.GetNextNoteAll (p);
    EXPECT_EQ (static_cast<CBarItem*> (p)->GetStaff(), 0);
    EXPECT_TRUE (tb.GetItems()->IsWellFormed());
}

TEST (TrkBar, CopyIntoDetachedCopy)
{
    CTrkBar src;
    src.Init (nullptr, 3, 4);
    Make (src, CONTROLLER_OBJ, 100);
    src.m_ossiaAbove = 1;
    src.m_bPlacePending = 1;
    CTrkBar dst;
    // The copy must leave m_lineMap and m_bAtonal of the target alone, so both get values that src
    // does not have.
    dst.m_lineMap = 7;
    dst.m_bAtonal = 1;
    ASSERT_TRUE (src.CopyInto (&dst));
    ASSERT_NE (dst.GetItems(), nullptr);
    EXPECT_NE (dst.GetItems(), src.GetItems());
    EXPECT_EQ (dst.GetTotalLength(), src.GetTotalLength());
    EXPECT_EQ ((int) dst.m_track, 3);
    EXPECT_EQ ((int) dst.m_number, 4);
    EXPECT_EQ ((int) dst.m_ossiaAbove, 1);
    EXPECT_EQ ((int) dst.m_bPlacePending, 0);
    EXPECT_EQ ((int) dst.m_lineMap, 7);
    EXPECT_EQ ((int) dst.m_bAtonal, 1);
}

TEST (TrkBarXml, EmptyTrackBar)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    juce::XmlElement parent ("Track");
    tb.WriteXMLTo (parent);
    auto* e = parent.getChildByName ("TrkBar");
    ASSERT_NE (e, nullptr);
    EXPECT_FALSE (e->hasAttribute ("ossiaAbove"));
    auto* map = e->getChildByName ("Staffmap");
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getStringAttribute ("lineMap"), "1984");
    EXPECT_EQ (map->getStringAttribute ("use"), "0");
    EXPECT_EQ (map->getStringAttribute ("clefAtEnd"), "0");
    EXPECT_EQ (e->getChildByName ("Items")->getStringAttribute ("numItems"), "0");
}

TEST (TrkBarXml, CountsOnlyLiveItems)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    for (int i = 0; i < 5; ++i)
    {
        auto* r = Make (tb, CONTROLLER_OBJ, i * 100);
        if (i % 2 == 1)
            r->Delete (&tb);
    }
    juce::XmlElement parent ("Track");
    tb.WriteXMLTo (parent);
    auto* items = parent.getChildByName ("TrkBar")->getChildByName ("Items");
    EXPECT_EQ (items->getIntAttribute ("numItems"), 3);
    EXPECT_EQ (items->getNumChildElements(), 3);
}

TEST (TrkBarXml, RoundTripOfSeveralClassesIsStable)
{
    CTrkBar tb;
    tb.Init (nullptr, 1, 2);
    tb.m_ossiaBelow = 1;
    tb.m_bUseStaffMap = 1;
    tb.m_lineMap = 1024;
    auto* chart = static_cast<CBeatChart*> (tb.CreateItem (BEATCHART_OBJ, 0));
    chart->IBarItem (0, 0, 0);
    // The record grows to 24 bytes and may move, so the returned pointer replaces the old one; the
    // pulse count is set only when the room is there.
    chart = static_cast<CBeatChart*> (tb.ResizeItem (chart, 24));
    chart->m_numPulses = 4;
    chart->InitEven (3, 480, nullptr);
    auto* bend = static_cast<CData*> (tb.CreateItem (PITCHBEND_OBJ, 480));
    bend->IBarItem (3, 480, 100);
    bend->SetValue (-300);
    auto* alt = static_cast<CItemAltered*> (tb.CreateItem (PARTALTER_OBJ, 960));
    alt->IBarItem (0, 960, 10);
    const int16_t vals[3] = { 5, -6, 7 };
    alt->SetValues (3, vals);
    auto* lb = static_cast<CLineBreak*> (tb.CreateItem (LINEBREAK_OBJ, 0));
    lb->IBarItem (0, 0, 0);
    lb->m_type = 2;
    auto* muted = static_cast<CBarItem*> (tb.CreateItem (REST_OBJ, 1440));
    muted->IBarItem (1, 1440, 700);
    muted->SetMute (true);
    muted->SetColor (3);

    juce::XmlElement first ("Track");
    tb.WriteXMLTo (first);
    CTrkBar back;
    back.InitItems (nullptr);
    back.ReadXML (*first.getChildByName ("TrkBar"));
    EXPECT_TRUE (back.GetItems()->IsWellFormed());
    juce::XmlElement second ("Track");
    back.WriteXMLTo (second);
    EXPECT_EQ (ToIndentedText (first), ToIndentedText (second));
    // Equal texts would also result if reading lost something that writing leaves out, so the
    // buffer length is compared with the original as well.
    EXPECT_EQ (back.GetTotalLength(), tb.GetTotalLength());
}

TEST (TrkBarXml, ReaderRepairsAndSorts)
{
    // The clocks are out of order, one is negative, numItems says 5 for four elements and a
    // picture is among them. The reader sorts, raises -5 to 0, drops the picture and ends with a
    // length of 84, not the 76 stated here.
    auto xml = juce::parseXML (R"(<TrkBar number="0" length="76" status="4"><Items numItems="5">
        <Controller length="12" status="171" clock="960" slot="0"/>
        <Rest length="18" status="128" clock="-5" slot="0" mute="1" color="11"/>
        <Rest length="18" status="128" clock="480" slot="0" mute="1" color="3"/>
        <Picture length="12" status="26" clock="0" slot="0"/>
        </Items></TrkBar>)");
    ASSERT_NE (xml, nullptr);
    CTrkBar tb;
    tb.InitItems (nullptr);
    tb.ReadXML (*xml);
    EXPECT_EQ (Clocks (tb), (std::vector<int> { 0, 480, 960 }));
    auto* first = tb.GetFirstItem();
    // Colour 11 is not accepted and becomes 0, while 3 is kept.
    EXPECT_EQ ((int) first->m_color, 0);
    EXPECT_EQ ((int) first->NextItem()->m_color, 3);
    EXPECT_EQ (tb.GetLength(), 84);
}

TEST (TrkBarXml, BadItemElements)
{
    struct Case { const char* items; bool corrupt; };
    // A huge or negative numItems is no error, nor is an end record in the list. A record type
    // that does not belong in a track bar, an impossible pulse count, or 40 offsets with only two
    // values make the reader throw.
    const Case cases[] = {
        { R"(<Items numItems="1"><CTrack status="3" length="11480"/></Items>)", true },
        { R"(<Items numItems="1"><Bar status="8"/></Items>)", true },
        { R"(<Items numItems="1"><EOB status="255"/></Items>)", false },
        { R"(<Items numItems="1"><BeatChart status="9" numPulses="100000"/></Items>)", true },
        { R"(<Items numItems="1"><BeatChart status="9" numPulses="-1"/></Items>)", true },
        { R"(<Items numItems="1"><PartAlter status="224" numOffsets="40" values="1,2"/></Items>)", true },
        { R"(<Items numItems="99999999"><Controller status="171"/></Items>)", false },
        { R"(<Items numItems="-3"><Controller status="171"/></Items>)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.items);
        auto xml = juce::parseXML (juce::String ("<TrkBar>") + c.items + "</TrkBar>");
        ASSERT_NE (xml, nullptr);
        CTrkBar tb;
        tb.InitItems (nullptr);
        bool threw = false;
        try
        {
            tb.ReadXML (*xml);
        }
        catch (TError e)
        {
            threw = true;
            EXPECT_EQ (e, kErrCorrupted);
        }
        EXPECT_EQ (threw, c.corrupt);
        // This holds after a throw as well: the element that failed must not leave a half-built
        // record in the buffer.
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
}

// ---- old "BDAT" chunk
namespace
{
struct TBytes
{
    juce::MemoryBlock m;
    void B (int v) { uint8_t b = (uint8_t) v; m.append (&b, 1); }
    // The high byte goes first, so S (0x6407) writes 64 and then 07 in hex; L does the same with
    // two words.
    void S (int v) { B (v >> 8); B (v); }
    void L (int v) { S (v >> 16); S (v); }
    // An item record with no body: stored length = 20 - 4.
    void Item (int status, int clock, int slot)
    {
        S (16); B (status); B (0); B (0); B (0); S (clock); S (slot); B (0); B (0);
    }
};

// Packs a chunk as tag, 4-byte body length and body. The body opens with the count, which is
// passed in separately from the records so that a test can state a wrong one.
juce::MemoryBlock Bdat (const std::function<void (TBytes&)>& records, int count, int extraLength = 0)
{
    TBytes body;
    body.S (count);
    records (body);
    TBytes chunk;
    chunk.m.append ("BDAT", 4);
    chunk.L ((int) body.m.getSize() + extraLength);
    chunk.m.append (body.m.getData(), body.m.getSize());
    return chunk.m;
}
} // namespace

TEST (TrkBarOld, ReadsRecordsAndDropsPictures)
{
    // PC records: an earlier Mac file's read leaves its byte order behind
    gFileVersion = 0;
    gMacFile = 0;
    auto data = Bdat ([] (TBytes& b) {
        // The two data bytes travel in the slot field: 0x6407 holds 7 in the low byte and 100 in
        // the high byte.
        b.Item (CONTROLLER_OBJ, 480, 0x6407);
        b.S (16); b.B (PICTURE_OBJ); b.B (0); b.S (0); b.L (0); b.L (0); // picture: no item header
        b.Item (PITCHBEND_OBJ, 960, 0);
        b.Item (EOB_OBJ, 0, 0);
    }, 4);
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    tb.m_ossiaAbove = 2;
    CTestDocumentHost host;
    tb.ReadItems (nullptr, file);
    EXPECT_TRUE (host.messages.empty()) << "no message expected";
    EXPECT_EQ (Statuses (tb), (std::vector<int> { CONTROLLER_OBJ, PITCHBEND_OBJ }));
    auto* ctrl = static_cast<CData*> (tb.GetFirstItem());
    EXPECT_EQ (ctrl->GetClock(), 480);
    EXPECT_EQ (ctrl->GetData1(), 7);
    EXPECT_EQ (ctrl->GetData2(), 100);
    EXPECT_EQ ((int) tb.m_ossiaAbove, 0);
    EXPECT_TRUE (tb.GetItems()->IsWellFormed());
}

TEST (TrkBarOld, DamagedRecordEndsTheBarWithWarning)
{
    auto data = Bdat ([] (TBytes& b) {
        b.Item (CONTROLLER_OBJ, 0, 0);
        // Status 200 ends the reading, so the good record after it is dropped too and one
        // controller is left.
        b.Item (200, 0, 0);
        b.Item (CONTROLLER_OBJ, 10, 0);
    }, 3);
    CTestDocumentHost host;
    const auto& seen = host.messages;
    {
        juce::MemoryInputStream in (data, false);
        CChunkFile file (in);
        CTrkBar tb;
        tb.Init (nullptr, 1, 6);
        tb.ReadItems (nullptr, file);
        EXPECT_EQ (Statuses (tb), (std::vector<int> { CONTROLLER_OBJ }));
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
    ASSERT_EQ (seen.size(), 1u);
    // The message counts from 1, so track 1 and number 6 become track 2 and measure 7.
    EXPECT_EQ (seen[0].message, "Track 2 measure 7 was damaged and needed repair.");
    EXPECT_EQ (seen[0].title, "Warning");

    // a preview says nothing
    CScore preview;
    preview.m_bPreviewOnly = true;
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    CTrkBar tb;
    tb.Init (nullptr, 1, 6);
    tb.ReadItems (&preview, file);
    // The host is still collecting here, so a second message would have raised the count from the
    // first read.
    EXPECT_EQ (seen.size(), 1u);
}

TEST (TrkBarOld, BadLengthsAndCounts)
{
    struct Case
    {
        const char* name;
        std::function<void (TBytes&)> records;
        int count;
    };
    // The damage lies in the record count, in a record's length, in its type or in its own pulse
    // count. A count of 30000 with one record behind it, for example, must end the reading with
    // the chunk.
    const Case cases[] = {
        { "negative count", [] (TBytes&) {}, -5 },
        { "count beyond chunk", [] (TBytes& b) { b.Item (CONTROLLER_OBJ, 0, 0); }, 30000 },
        { "length past chunk", [] (TBytes& b) { b.S (4000); b.B (NOTE_OBJ); b.B (0); b.S (0); b.S (0); b.S (0); b.S (0); }, 1 },
        { "huge length", [] (TBytes& b) { b.S (32000); b.B (NOTE_OBJ); b.B (0); }, 1 },
        { "negative length", [] (TBytes& b) { b.S (-100); b.B (NOTE_OBJ); b.B (0); }, 1 },
        { "array record", [] (TBytes& b) { b.Item (TRACK_OBJ, 0, 0); }, 1 },
        { "beat chart pulses", [] (TBytes& b) { b.S (16 + 2); b.B (BEATCHART_OBJ); b.B (0); b.S (0); b.S (0); b.S (0); b.B (0); b.B (0); b.S (20000); }, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto data = Bdat (c.records, c.count);
        juce::MemoryInputStream in (data, false);
        CChunkFile file (in);
        // Each case gets a new host, so a size of 1 means one message for this case and not a
        // running total.
        CTestDocumentHost host;
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        tb.ReadItems (nullptr, file);
        EXPECT_EQ (host.messages.size(), 1u);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }
}
