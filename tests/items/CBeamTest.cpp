// The beam record: layout, XML, membership, deletion and the older binary records.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "support/TestDocumentHost.h"
#include "score/ConstructItem.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "../score/ScoreFixture.h"
#include "support/ItemRecords.h"
#include "../score/LayoutItems.h"
#include "OldChunkBuilder.h"

namespace
{

// A beam record built in a scratch block big enough for any segment count.
struct TBeamScratch
{
    // The segments lie directly behind the fixed part of the record, so a beam with more than one
    // needs memory beyond sizeof (CBeam). The beam is constructed in place in these bytes, which
    // also lets tests look at single bytes. 8192 is ample for the largest accepted beam, 34 + 16 *
    // 253 = 4082 bytes. The pointer refers to this very object, so a copied scratch would still
    // point at the first one's bytes.
    alignas (8) uint8_t bytes[8192] {};
    CBeam* beam = new (bytes) CBeam();
};

// endBar counts from the beam's own bar: 0 ends it in tb, 1 in the bar after. The result points
// into the bar's items, so tests that add notes afterwards look the beam up again with GetNextItem
// instead of keeping this pointer.
CBeam* AddBeam (CTrkBar& tb, int clock, int startSlot, int endBar, int endSlot, int voice = 0)
{
    auto* b = static_cast<CBeam*> (tb.CreateItem (BEAM_OBJ, clock));
    b->IBarItem (voice, clock, startSlot);
    b->SetSlot (startSlot);
    b->SetEnd (endBar, endSlot, 0);
    b->GetSegment (0)->SetLevel (1);
    return b;
}

// No beamer runs in these tests, so the beamed flag that membership and deletion look at is set by
// hand.
CRawNote* BeamedNote (CTrkBar& tb, int clock, int slot, int index = 4)
{
    auto* n = AddLayoutNote (&tb, 0, clock, slot, 0, 60, 0, index);
    n->SetBeamed (true);
    return n;
}
} // namespace

TEST (BeamRecord, LayoutAndLength)
{
    TBeamScratch s;
    CBeam* b = s.beam;
    // 34 bytes of fixed part and 16 for each segment: one segment makes 50, three make 82.
    EXPECT_EQ (b->GetLength(), 50);
    EXPECT_EQ (b->GetStatus(), BEAM_OBJ);
    EXPECT_EQ (b->GetNumParts(), 1);
    EXPECT_EQ (CScoreItem::SizeForStatus (BEAM_OBJ, 0), 50);
    // Bytes 34 to 49 are the first segment, which a new beam must hold cleared.
    for (int i = 34; i < 50; ++i)
        EXPECT_EQ (s.bytes[i], 0) << i;
    b->m_numSegments = 3;
    // Changing the count does not change the stored length, so the two have to be brought into
    // step by hand before anything relies on the length.
    b->SetLength (b->CalcLength());
    EXPECT_EQ (b->GetLength(), 82);
    juce::XmlElement e ("Beam");
    b->WriteXML (e);
    // The XML length leaves out the first 8 bytes of the record: 82 - 8 = 74. The 42 in the next
    // test is 50 - 8 in the same way.
    EXPECT_EQ (e.getIntAttribute ("length"), 74);
}

TEST (BeamRecord, PlainBeamWritesOnlyTheAlwaysAttributes)
{
    TBeamScratch s;
    CBeam* b = s.beam;
    b->m_startSPos = -3;
    b->m_endSPos = 2;
    b->m_firstSecondary = 1;
    b->GetSegment (0)->SetLevel (1);
    b->GetSegment (0)->endSlot = 700;
    juce::XmlElement e ("Beam");
    b->WriteXML (e);
    // Comparing the whole text pins the order of the attributes as well as their presence. leftUp,
    // rightUp and startSlot appear although they are 0, while the zero bars, offsets and tuplet of
    // the segment are left out.
    EXPECT_EQ (ToText (e), "<Beam length=\"42\" status=\"16\" clock=\"0\" slot=\"0\" firstSecondary=\"1\" startSPos=\"-3\" "
                           "endSPos=\"2\"><Parts><Part leftUp=\"0\" rightUp=\"0\" level=\"1\" startSlot=\"0\" "
                           "endSlot=\"700\"/></Parts></Beam>");
}

TEST (BeamRecord, TremoloNotesZeroSuppressesConnected)
{
    TBeamScratch s;
    s.beam->SetBeamFlag (CBeam::kConnectedToTremolos, true);
    juce::XmlElement e ("Beam");
    s.beam->WriteXML (e);
    EXPECT_FALSE (e.hasAttribute ("tremoloNotes"));
    EXPECT_FALSE (e.hasAttribute ("connectedToTremolos"));
    // The count decides for both attributes: with 0 the flag set above leaves no trace, with 2 the
    // count and the flag are both written.
    s.beam->m_tremoloNotes = 2;
    juce::XmlElement e2 ("Beam");
    s.beam->WriteXML (e2);
    EXPECT_EQ (e2.getIntAttribute ("tremoloNotes"), 2);
    EXPECT_EQ (e2.getIntAttribute ("connectedToTremolos"), 1);
}

TEST (BeamRecord, EveryFieldRoundTrips)
{
    TBeamScratch s;
    CBeam* b = s.beam;
    b->IBarItem (3, 240, 100);
    b->m_beamFlags = CBeam::kBeatBound | CBeam::kIsGrace | CBeam::kIsTremolo | CBeam::kNoStems | CBeam::kBroken
                     | CBeam::kLeftFeathered | CBeam::kRightFeathered | CBeam::kHideTuplet | CBeam::kConnectedToTremolos;
    b->SetStartStaff (1);
    b->SetEndStaff (2);
    b->m_firstSecondary = 2;
    b->m_startSPos = 5;
    b->m_endSPos = -7;
    b->m_tremoloNotes = 3;
    b->SetFixedGrace (true);
    b->m_flags2 |= CBeam::kIsTablature;
    b->m_numSegments = 2;
    // The second segment gets a different value in nearly every field, some negative, so two
    // attributes swapped between writing and reading would show in the comparison. The first
    // segment stays zero and checks that left-out attributes come back as zero.
    TBeamSegment* g = b->GetSegment (1);
    g->Set (TBeamSegment::kFractional, true);
    g->Set (TBeamSegment::kFractionalLeft, true);
    g->Set (TBeamSegment::kRightUp, true);
    g->Set (TBeamSegment::kFlipSide, true);
    g->SetLevel (7);
    g->tuplet = 3;
    g->startBar = 1;
    g->endBar = 2;
    g->startSlot = 10;
    g->endSlot = 1024;
    g->startHOffset = -5;
    g->endHOffset = 6;
    g->startVOffset = 25;
    g->endVOffset = -60;
    b->SetSlot (100);
    // Two segments make 34 + 32 = 66 bytes. The memcmp below takes its size from this length, so
    // without the call it would stop after the first segment.
    b->SetLength (b->CalcLength());
    juce::XmlElement e ("Beam");
    b->WriteXML (e);

    TBeamScratch r;
    r.beam->ReadXML (e);
    EXPECT_EQ (r.beam->GetLength(), b->GetLength());
    // The comparison starts at byte 8 because the first 8 bytes are the ones the XML length does
    // not count either.
    EXPECT_EQ (std::memcmp (r.bytes + 8, s.bytes + 8, (size_t) b->GetLength() - 8), 0);
    juce::XmlElement again ("Beam");
    r.beam->WriteXML (again);
    EXPECT_EQ (ToText (again), ToText (e));
}

TEST (BeamRecord, ReadingRejectsAndRepairs)
{
    auto element = [] (int parts, int level) {
        juce::XmlElement e ("Beam");
        e.setAttribute ("status", BEAM_OBJ);
        e.setAttribute ("length", 42); // room for one segment: the count decides, not this
        auto* p = e.createNewChildElement ("Parts");
        for (int i = 0; i < parts; ++i)
            p->createNewChildElement ("Part")->setAttribute ("level", level);
        return e;
    };
    struct Case
    {
        const char* name;
        int parts, level;
        bool corrupt;
        int segments;
    };
    // The limit sits between 253 segments, 34 + 16 * 253 = 4082 bytes, and 254, which would take
    // 4098. Levels 1 and 2 pass here and 7 passes in the round trip above, so 8 and -1 are the
    // nearest values on either side that must be refused.
    const Case cases[] = {
        { "one", 1, 1, false, 1 },
        { "more than length holds", 40, 2, false, 40 },
        { "the most a rebuild holds", 253, 1, false, 253 },
        { "one too many", 254, 1, true, 0 },
        { "far too many", 300, 1, true, 0 },
        { "level above 7", 2, 8, true, 0 },
        { "negative level", 1, -1, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TBeamScratch s;
        // The first 50 bytes are the constructed beam and must stay. The rest gets a pattern, so
        // that a write beyond the final length can be told from untouched memory.
        std::memset (s.bytes + 50, 0xAB, sizeof s.bytes - 50);
        bool threw = false;
        try
        {
            s.beam->ReadXML (element (c.parts, c.level));
        }
        catch (TError err)
        {
            // Another TError value leaves threw false, so a corrupt case passes only with
            // kErrCorrupted.
            threw = err == kErrCorrupted;
        }
        EXPECT_EQ (threw, c.corrupt);
        // After a refused read the record's count and length mean nothing, so they are not looked
        // at.
        if (c.corrupt)
            continue;
        EXPECT_EQ (s.beam->m_numSegments, c.segments);
        EXPECT_EQ (s.beam->GetLength(), 34 + 16 * c.segments);
        // nothing written past the record
        EXPECT_EQ (s.bytes[s.beam->GetLength()], 0xAB);
    }

    // A beam without segments is not treated as damage: with no Parts element, or an empty one,
    // the read succeeds and marks the beam deleted.
    TBeamScratch s;
    juce::XmlElement none ("Beam");
    none.setAttribute ("status", BEAM_OBJ);
    s.beam->ReadXML (none);
    EXPECT_TRUE (s.beam->IsDeleted());
    juce::XmlElement empty ("Beam");
    empty.createNewChildElement ("Parts");
    TBeamScratch s2;
    s2.beam->ReadXML (empty);
    EXPECT_TRUE (s2.beam->IsDeleted());
}

TEST (BeamRecord, TrackBarReadsBeamsAndRejectsOverlongOnes)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    CBeam* b = AddBeam (tb, 0, 0, 0, 700);
    b->m_numSegments = 1;
    juce::XmlElement e ("TrkBar");
    tb.WriteXML (e);
    CTrkBar back;
    back.Init (nullptr, 0, 0);
    back.ReadXML (e);
    CScoreItem* p = nullptr;
    ASSERT_TRUE (back.GetNextItem (p, BEAM_OBJ));
    EXPECT_EQ (static_cast<CBeam*> (p)->GetEndSlot(), 700);

    auto* beamElement = e.getChildByName ("Items")->getChildByName ("Beam");
    auto* parts = beamElement->getChildByName ("Parts");
    // Together with the part already written this makes 261 segments, above the 253 a beam may
    // have. The error must come out of the track bar's ReadXML and not be swallowed there.
    for (int i = 0; i < 260; ++i)
        parts->createNewChildElement ("Part")->setAttribute ("level", 1);
    CTrkBar bad;
    bad.Init (nullptr, 0, 0);
    EXPECT_THROW (bad.ReadXML (e), TError);
}

TEST (BeamRecord, MembershipRule)
{
    auto score = MakeScore (1, 3);
    CTrkBar& bar0 = score->Tracks()[0].m_trkBars[0];
    CTrkBar& bar1 = score->Tracks()[0].m_trkBars[1];
    CTrkBar& bar2 = score->Tracks()[0].m_trkBars[2];
    // The beam runs from slot 200 of bar 0 to slot 300 of the bar after it.
    AddBeam (bar0, 480, 200, 1, 300);
    auto beamIn = [] (CTrkBar& tb) {
        CScoreItem* p = nullptr;
        return tb.GetNextItem (p, BEAM_OBJ) ? static_cast<CBeam*> (p) : nullptr;
    };
    struct Case
    {
        const char* name;
        CTrkBar* bar;
        int slot;
        bool beamed, grace;
        int voice;
        bool member;
    };
    // Both ends count as inside: 200 and 300 are members, 199 and 301 are not. In the first bar
    // there is just the lower limit and in the end bar just the upper one, which is why slot 1000
    // of bar 0 and slot 0 of bar 1 belong to the beam.
    const Case cases[] = {
        { "at the start", &bar0, 200, true, false, 0, true },
        { "before the start", &bar0, 199, true, false, 0, false },
        { "later in the first bar", &bar0, 1000, true, false, 0, true },
        { "not beamed", &bar0, 500, false, false, 0, false },
        { "other voice", &bar0, 500, true, false, 1, false },
        { "grace note", &bar0, 500, true, true, 0, false },
        { "end bar at the end", &bar1, 300, true, false, 0, true },
        { "end bar after the end", &bar1, 301, true, false, 0, false },
        { "end bar early", &bar1, 0, true, false, 0, true },
        { "past the end bar", &bar2, 0, true, false, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* n = AddLayoutNote (c.bar, c.voice, 0, c.slot, 0, 60, 0, 4);
        n->SetBeamed (c.beamed);
        n->SetValueFlag (CRawHead::kGrace, c.grace);
        // The beam is looked up after the note has been added, since adding an item to its bar can
        // move the records behind an earlier pointer.
        EXPECT_EQ (beamIn (bar0)->Contains (n, &bar0, c.bar), c.member);
        // The note stays in the bar marked as deleted, so it does not take part in later cases as
        // a live note.
        n->m_flags |= CBarItem::kDeleted;
    }

    // A grace beam takes grace notes by clock: in its end bar only at its own clock.
    CTrkBar& g0 = score->Tracks()[0].m_trkBars[2];
    AddBeam (g0, 480, 100, 0, 110)->SetBeamFlag (CBeam::kIsGrace, true);
    auto* atClock = AddLayoutNote (&g0, 0, 480, 100, 0, 60, 0, 4);
    atClock->SetBeamed (true);
    atClock->SetValueFlag (CRawHead::kGrace, true);
    CBeam* grace = beamIn (g0);
    EXPECT_TRUE (grace->Contains (atClock, &g0, &g0));
    // The slot is still 100, inside the beam's 100 to 110, so the change of clock from 480 to 500
    // alone ends the membership.
    atClock->m_clock = 500;
    EXPECT_FALSE (grace->Contains (atClock, &g0, &g0));
}

TEST (BeamRecord, DeleteClearsTheNotesOfEveryBar)
{
    auto score = MakeScore (1, 2);
    CTrkBar& bar0 = score->Tracks()[0].m_trkBars[0];
    CTrkBar& bar1 = score->Tracks()[0].m_trkBars[1];
    BeamedNote (bar0, 1680, 900);
    // This note lies exactly on the beam's end slot, 20, and also carries the cross-beam flag;
    // HasBeam must still be false for it after the deletion.
    BeamedNote (bar1, 0, 20)->SetValueFlag (CRawHead::kCrossBeam, true);
    BeamedNote (bar1, 240, 200); // after the beam's end
    AddBeam (bar0, 1680, 900, 1, 20);
    CScoreItem* p = nullptr;
    ASSERT_TRUE (bar0.GetNextItem (p, BEAM_OBJ));
    // Delete gets just the bar that holds the beam and has to reach the notes of the following bar
    // from there.
    static_cast<CBeam*> (p)->Delete (&bar0);
    EXPECT_TRUE (p->IsDeleted());
    auto beamed = [] (CTrkBar& tb) {
        std::vector<bool> v;
        for (CScoreItem* it = nullptr; tb.GetNextNoteRestAll (it);)
            v.push_back (static_cast<CRawHead*> (it)->HasBeam());
        return v;
    };
    EXPECT_EQ (beamed (bar0), (std::vector<bool> { false }));
    // The note at slot 200 lies behind the end at 20 and keeps its flag: deletion clears notes by
    // the beam's range, not by whole bars.
    EXPECT_EQ (beamed (bar1), (std::vector<bool> { false, true }));
}

// ---- older binary records
namespace
{
// A "BDAT" chunk of one old-layout beam (no colour bytes, no tremolo and reserved bytes) and
// the end record, cut after `cut` bytes of the beam record when cut >= 0.
juce::MemoryBlock OldBeamChunk (int segments, uint8_t beamFlagsLow, int cut = -1)
{
    // The fixed part written here takes 16 bytes and each segment another 16, so two segments make
    // 48. The tests that cut the record or patch a byte in it count on this layout.
    TBig rec;
    rec.S (20 + 16 * segments); // stored length: record - 4, old files lack two header bytes
    rec.B (BEAM_OBJ);
    rec.B (0);
    rec.B (0);
    rec.B (0);
    rec.S (480);
    rec.S (256);
    rec.B (beamFlagsLow);
    rec.B (0);
    rec.B (segments);
    rec.B (1);
    rec.B (3);  // startSPos
    rec.B (-2); // endSPos
    for (int i = 0; i < segments; ++i)
    {
        rec.B (0x20 | (i + 1)); // old order: leftUp in bit 5, level in bits 0-2
        rec.B (0);
        rec.B (0);
        rec.B (i);
        rec.S (256);
        rec.S (700);
        rec.S (12);
        rec.S (-24);
        rec.S (120);
        rec.S (-240);
    }
    juce::MemoryBlock body = rec.m;
    if (cut >= 0)
        body.setSize ((size_t) cut);
    TBig chunk;
    chunk.m.append ("BDAT", 4);
    TBig tail;
    // The leading number agrees with the records that follow: the beam alone when it is cut,
    // otherwise the beam and the end record.
    tail.S (cut >= 0 ? 1 : 2);
    tail.m.append (body.getData(), body.getSize());
    if (cut < 0)
    {
        tail.S (16);
        tail.B (EOB_OBJ);
        for (int i = 0; i < 7; ++i)
            tail.B (0);
    }
    // The chunk's length is taken from the finished, possibly cut body. The chunk itself is
    // therefore consistent, and the damage lies in the beam record, whose stored length promises
    // more bytes than follow.
    chunk.L ((int) tail.m.getSize());
    chunk.m.append (tail.m.getData(), tail.m.getSize());
    return chunk.m;
}

// Puts the reader into the state for a file of the given version for one scope; versions below
// 1024 also count as old files. The destructor sets the version and old-file globals to 0 and does
// not bring back earlier values, so two of these must not be nested.
struct TOldFileState
{
    TOldFileState (int version)
    {
        gFileVersion = version;
        gOldFile = version < 1024 ? 1 : 0;
        gMacFile = 0;
    }
    ~TOldFileState()
    {
        gFileVersion = 0;
        gOldFile = 0;
    }
};

} // namespace

TEST (BeamRecord, OldRecordGainsItsLaterFields)
{
    TOldFileState state (1023);
    CTestDocumentHost host;
    for (bool tremolo : { false, true })
    {
        SCOPED_TRACE (tremolo);
        // low flag byte in the old order: broken in bit 3, tremolo in bit 5
        const uint8_t low = (uint8_t) (ReverseBits (CBeam::kBroken | (tremolo ? CBeam::kIsTremolo : 0)));
        gMacFile = 1;
        auto data = OldBeamChunk (3, low);
        juce::MemoryInputStream in (data, false);
        CChunkFile file (in);
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        tb.ReadItems (nullptr, file);
        gMacFile = 0;
        CScoreItem* p = nullptr;
        ASSERT_TRUE (tb.GetNextItem (p, BEAM_OBJ));
        auto* b = static_cast<CBeam*> (p);
        // 64 bytes in the file become 34 + 48 = 82, as the fields added later are put in.
        EXPECT_EQ (b->GetLength(), 34 + 3 * 16);
        EXPECT_EQ (b->m_numSegments, 3);
        EXPECT_EQ (b->m_startSPos, 3);
        EXPECT_EQ (b->m_endSPos, -2);
        // The flag was set in the file for both passes, yet a beam read from an old file must not
        // keep it.
        EXPECT_FALSE (b->Has (CBeam::kBroken));
        EXPECT_EQ (b->Has (CBeam::kIsTremolo), tremolo);
        // The old record has no byte for this count, so it must be filled in during the read: 3
        // for this tremolo beam of three segments, 0 for any beam without the tremolo flag.
        EXPECT_EQ (b->m_tremoloNotes, tremolo ? 3 : 0);
        EXPECT_EQ (b->m_flags2, 0);
        for (int i = 0; i < 3; ++i)
        {
            const TBeamSegment* s = b->GetSegment (i);
            EXPECT_EQ (s->GetLevel(), i + 1);
            EXPECT_TRUE (s->Has (TBeamSegment::kLeftUp));
            EXPECT_FALSE (s->Has (TBeamSegment::kFractional));
            EXPECT_EQ (s->endBar, i);
            EXPECT_EQ (s->startSlot, 256);
            EXPECT_EQ (s->endSlot, 700);
            // Old offsets are scaled by 25/6: 12 becomes 50, -24 becomes -100, 120 becomes 500 and
            // -240 becomes -1000. Slots and bars are taken over unchanged.
            EXPECT_EQ (s->startHOffset, 50);
            EXPECT_EQ (s->endHOffset, -100);
            EXPECT_EQ (s->startVOffset, 500);
            EXPECT_EQ (s->endVOffset, -1000);
        }
    }
    EXPECT_TRUE (host.messages.empty()) << "no warning expected";
}

TEST (BeamRecord, OldRecordCutAtEveryLength)
{
    TOldFileState state (1023);
    const int recordBytes = 16 + 32;
    // Cuts run from an empty record to one byte short of the full 48. In each case the beam must
    // be dropped with exactly one message, and the bar's item list must stay walkable.
    for (int cut = 0; cut < recordBytes; ++cut)
    {
        SCOPED_TRACE (cut);
        auto data = OldBeamChunk (2, 0, cut);
        juce::MemoryInputStream in (data, false);
        CChunkFile file (in);
        // A new host in each pass starts with no messages, so the count of one below belongs to
        // this cut.
        CTestDocumentHost host;
        CTrkBar tb;
        tb.Init (nullptr, 0, 0);
        tb.ReadItems (nullptr, file);
        CScoreItem* p = nullptr;
        EXPECT_FALSE (tb.GetNextItem (p, BEAM_OBJ));
        EXPECT_EQ (host.messages.size(), 1u);
        EXPECT_TRUE (tb.GetItems()->IsWellFormed());
    }

    // A segment count the record cannot hold.
    auto data = OldBeamChunk (2, 0);
    // The offset skips the chunk's tag and length (8), the record count (2) and the 12 bytes
    // before the segment count. Nine segments would need 16 + 144 = 160 bytes, but the record has
    // 48.
    static_cast<uint8_t*> (data.getData())[8 + 2 + 12] = 9;
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    CTestDocumentHost host;
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    tb.ReadItems (nullptr, file);
    CScoreItem* p = nullptr;
    EXPECT_FALSE (tb.GetNextItem (p, BEAM_OBJ));
    EXPECT_EQ (host.messages.size(), 1u);
}
