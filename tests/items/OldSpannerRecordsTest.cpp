// Ties, slurs, tuplets, bends, barres, hairpins, dynamics and harp pedals of the older binary
// documents: big-endian records in a "BDAT" chunk converted to today's layouts, and records cut
// anywhere.
#include <gtest/gtest.h>
#include <utility>
#include "OldChunkBuilder.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CDynamic.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "app/AppGlobals.h"
#include "app/HairpinWords.h"
#include "formats/CChunkFile.h"
#include "support/TestDocumentHost.h"
#include "score/CTrkBar.h"

namespace
{
// Sets the version globals that both the record builders and the reader consult, so it must be
// alive before the first record is built. The destructor puts the version back to 0 even when an
// ASSERT leaves the test early.
struct TOldFile
{
    explicit TOldFile (int version)
    {
        gFileVersion = version;
        gOldFile = version < 1024 ? 1 : 0;
        gMacFile = 0;
    }
    ~TOldFile()
    {
        gFileVersion = 0;
        gOldFile = 0;
    }
};

// The header of an old record of `length` bytes once read (the stored length leaves out four
// bytes, and two more in files older than 1024).
TBig Header (int status, int length)
{
    TBig r;
    // `length` counts a 20-byte header, while only 10 bytes (12 from version 1024) are written
    // here. A tie of length 52 in version 1023 therefore stores 46 and takes up 42 bytes in the
    // chunk.
    r.S (length - 4 - (gOldFile != 0 ? 2 : 0));
    r.B (status);
    r.B (0);
    r.B (0);    // staff byte
    r.B (0);    // flags
    r.S (480);  // clock
    r.S (256);  // slot
    if (gOldFile == 0)
    {
        r.B (0);
        r.B (0);
    }
    return r;
}

// The header and spanner block of an old record.
TBig Spanner (int status, int length)
{
    TBig r = Header (status, length);
    // The pitch sits from bit 9 up, the start staff from bit 2 and the side in bit 0, giving
    // 30725.
    r.S ((60 << 9) | (1 << 2) | 1); // pitch 60, start staff 1, above
    r.S (3);    // startSPos
    r.S (-2);   // endSPos
    r.S (1);    // endBar
    r.S (700);  // endSlot
    // One old unit becomes 25/6 of today's: 12 reads as 50, -24 as -100, 120 as 500 and -240 as
    // -1000, the values ExpectBlock looks for.
    r.S (12);   // offsets in the old unit
    r.S (-24);
    r.S (120);
    r.S (-240);
    r.B (2);    // dotted
    r.B (0);
    return r;
}

juce::MemoryBlock OldTie()
{
    // The 52 bytes are the 20-byte header, the 20-byte spanner block, the height and five more
    // words.
    TBig r = Spanner (TIE_OBJ, 52);
    r.S (24); // height
    for (int i = 0; i < 5; ++i)
        r.S (0);
    return r.m;
}

juce::MemoryBlock OldTuplet()
{
    TBig r = Spanner (TUPLET_OBJ, 64);
    r.B (CTuplet::kHasBracket | CTuplet::kShowSecond);
    r.B (0);
    r.S (-24); // height
    r.B (10);
    r.B (8);
    r.S (12);  // number offsets
    r.S (-12);
    // The repel and child offsets are deliberately nonzero, so the zeros expected after reading
    // show that they were cleared and not merely copied.
    r.S (5);   // repel: not kept
    r.S (5);
    for (int i = 0; i < 5; ++i)
        r.S (7);
    return r.m;
}

juce::MemoryBlock OldSlur (int notePct)
{
    // The short layout lacks the 32-byte playback record, which is the whole difference between 74
    // and 106. Both layouts end up as 106 bytes in memory.
    const bool shortLayout = gFileVersion <= 1023;
    TBig r = Spanner (SLUR_OBJ, shortLayout ? 74 : 106);
    r.S (256);
    r.S (768);
    r.S (-48);
    r.S (-36);
    r.S (6);   // old offset clock
    r.S (notePct);
    r.S (12);  // repel: cleared
    r.S (12);
    if (! shortLayout)
    {
        // Playback record: a flags byte of 1 and 23 zero bytes, then four words, of which the
        // third is read back as durValue and the fourth as velValue.
        for (int i = 0; i < 24; ++i)
            r.B (i == 0 ? 1 : 0);
        r.S (0);
        r.S (0);
        r.S (notePct);
        r.S (64);
    }
    for (int i = 0; i < 9; ++i)
        r.S (3);
    return r.m;
}

// A bend (or barre) of type 3 with one point; the playback record from version 1024 on.
juce::MemoryBlock OldBend (int status)
{
    const bool playback = gFileVersion > 1023;
    // Spanner header and block (40), bend fields (10), playback (32), barre flags (2) and one
    // point (10). A bend is thus 60 bytes in version 1023 and 92 in version 1100. The parts must
    // be written below in this same order.
    const int length = 40 + 10 + (playback ? 32 : 0) + (status == BARRE_OBJ ? 2 : 0) + 10;
    TBig r = Spanner (status, length);
    r.B (3);   // type
    r.B (4);   // amount
    r.S (1);   // one point
    r.B (1);   // usesPitchBend
    r.B (6);   // subType
    r.S (12);  // text offsets in the old unit
    r.S (-24);
    if (playback)
    {
        for (int i = 0; i < 24; ++i)
            r.B (i == 4 ? 3 : 0); // ctrlNum0
        r.S (0);
        r.S (0);
        r.S (0);
        // 300 doesn't fit in one byte, so a reader that lost the high byte would be noticed.
        r.S (300); // velValue
    }
    if (status == BARRE_OBJ)
    {
        // The two flag bytes use the old bit order; 0x21 is expected back as 0x09 and 0x86 as
        // 0xC1, the first byte being the low one.
        r.B (0x21);
        r.B (0x86);
    }
    // The bar is folded into the slot on reading: bar 1, slot 64 becomes bar 0, slot 1024 + 64 =
    // 1088.
    r.B (1);   // the point: one bar on
    r.B (-3);
    r.S (64);
    r.S (-24);
    r.S (12);
    r.S (0);
    return r.m;
}

// The stored byte a bit-order conversion turns into `want`.
uint8_t Stored (uint8_t (*flip) (uint8_t), int want)
{
    // Inverts the conversion by trying all 256 bytes, so flip needn't be its own inverse. If
    // nothing matches, the result is 0, which can't be told apart from a genuine match at 0.
    for (int x = 0; x < 256; ++x)
        if (flip ((uint8_t) x) == want)
            return (uint8_t) x;
    return 0;
}

// An opaque dynamic of the stored form (6 bytes before 1024, 8 from it) on controller 11.
juce::MemoryBlock OldDynamic (int index)
{
    const bool old = gOldFile != 0;
    TBig r = Header (DYNAMIC_OBJ, 20 + (old ? 6 : 8));
    // 108 old units are 450, from which the reader takes 400, leaving 50. The horizontal offset
    // below works alike: -42 becomes -175, and adding 75 gives -100.
    r.S (108); // vOffset 450 - 400
    // opaque, the kind, the play type: old 3 is controller 11, from 1024 2 is by controller
    r.B (Stored (FlipBits11114, (index << 4) | 8 | ((old ? 3 : 2) << 1)));
    r.B (90);
    r.S (-42); // hOffset -175 + 75
    // The older form has no controller byte: its play type 3 alone implies controller 11. The
    // later form names the controller here, so both versions must read back 11.
    if (! old)
    {
        r.B (11);
        r.B (0);
    }
    return r.m;
}

// A decrescendo, text "dim." with dashes; from 1024 with "p", an out-of-range glyph and "f".
juce::MemoryBlock OldHairpin()
{
    const bool old = gOldFile != 0;
    TBig r = Header (HAIRPIN_OBJ, 20 + (old ? 20 : 78));
    // The low two bits hold the type and bits 5 and 6 the play type, so the byte wanted after
    // conversion is 45.
    r.B (Stored (FlipBits211121, 1 | 4 | 8 | (1 << 5))); // decrescendo, text, dashes, by controller
    r.B (7);   // controller
    r.S (108); // vOffset 450 - 400
    r.S (24);  // openings
    r.S (24);
    r.S (1);   // endBar
    r.S (700); // endSlot
    r.S (-12); // start and end offsets
    r.S (12);
    // Gives 100, 90, 80, 70 in the older form and goes on down to 40 in the later one.
    for (int i = 0; i < (old ? 4 : 7); ++i)
        r.B (100 - 10 * i);
    if (old)
        return r.m;
    r.B (0);
    r.S (0);   // font index, size, style
    r.S (12);
    r.B (0);
    r.B (0);
    // The language fills the rest of the array with zeros, and the whole buffer is written because
    // the text field has a fixed size.
    const char text[CHairpin::kTextSize] = "dim.";
    for (char c : text)
        r.B (c);
    // 40 lies past the glyph table and must come back as 0, while its neighbours 5 and 8 survive.
    r.B (5);   // glyph types: p, out of range, f
    r.B (40);
    r.B (8);
    r.B (0);
    for (int i = 0; i < 6; ++i)
        r.S (12);
    return r.m;
}

// Harp pedals of display type 9 (read as 3) with D flat, E sharp and a position of 5.
juce::MemoryBlock OldHarpPed()
{
    TBig r = Header (HARPPED_OBJ, CHarpPed::kLength);
    r.S (12);  // hOffset
    r.S (-24); // vOffset
    r.B (9);
    r.B (0x03);
    // The 5 in the fourth place is out of range on purpose and is expected back as 1.
    const int data[8] = { -1, 1, 0, 5, 0, 0, 0, 0 };
    for (int d : data)
        r.B (d);
    for (int i = 0; i < 8; ++i)
        r.B (i == 0 ? 70 : 0);
    for (int i = 0; i < 8; ++i)
        r.B (i == 0 ? 40 : 0);
    return r.m;
}

std::unique_ptr<CTrkBar> ReadChunk (const juce::MemoryBlock& data, int* warnings)
{
    // The stream reads `data` in place without copying, so the block must outlive the read. The
    // returned bar doesn't depend on the stream.
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    // The host must exist before ReadItems runs, as it collects the messages that are counted as
    // warnings.
    CTestDocumentHost host;
    auto tb = std::make_unique<CTrkBar>();
    tb->Init (nullptr, 0, 0);
    tb->ReadItems (nullptr, file);
    *warnings += (int) host.messages.size();
    // The count was added to *warnings, not assigned, so callers start it at 0.
    return tb;
}

// Returns the first item of the given status, or null. The cast is unchecked, so T must be the
// class that belongs to the status.
template <typename T>
T* Find (CTrkBar& tb, int status)
{
    CScoreItem* p = nullptr;
    return tb.GetNextItem (p, status) ? static_cast<T*> (p) : nullptr;
}

// These figures mirror what Spanner and Header write, after conversion; change them together. The
// clock and slot come from the header, the rest from the spanner block.
void ExpectBlock (const CTieType* t)
{
    EXPECT_EQ (t->GetPitch(), 60);
    EXPECT_EQ (t->GetStartStaff(), 1);
    EXPECT_EQ (t->GetStartSPos(), 3);
    EXPECT_EQ (t->GetEndSPos(), -2);
    EXPECT_EQ (t->GetEndBar(), 1);
    EXPECT_EQ (t->GetEndSlot(), 700);
    EXPECT_EQ (t->GetHOffset(), 50);
    EXPECT_EQ (t->GetVOffset(), -100);
    EXPECT_EQ (t->GetEndHOffset(), 500);
    EXPECT_EQ (t->m_endVOffset, -1000);
    EXPECT_EQ (t->GetStyle(), 2);
    EXPECT_EQ (t->m_clock, 480);
    EXPECT_EQ (t->m_slot, 256);
}
} // namespace

TEST (OldSpannerRecords, AllThreeClassesConvert)
{
    TOldFile state (1023);
    int warnings = 0;
    // The records are built under the version set above, so the slur takes the short layout.
    auto tb = ReadChunk (OldItemChunk ({ OldTie(), OldTuplet(), OldSlur (50) }), &warnings);
    EXPECT_EQ (warnings, 0);
    auto* tie = Find<CTie> (*tb, TIE_OBJ);
    auto* tuplet = Find<CTuplet> (*tb, TUPLET_OBJ);
    auto* slur = Find<CSlur> (*tb, SLUR_OBJ);
    ASSERT_NE (tie, nullptr);
    ASSERT_NE (tuplet, nullptr);
    ASSERT_NE (slur, nullptr);
    EXPECT_EQ (tie->GetLength(), 52);
    EXPECT_EQ (tuplet->GetLength(), 64);
    // Grown from 74 bytes by the 32-byte playback record that reading inserts.
    EXPECT_EQ (slur->GetLength(), 106);
    for (const CTieType* t : { (const CTieType*) tie, (const CTieType*) tuplet, (const CTieType*) slur })
        ExpectBlock (t);
    EXPECT_EQ (tie->m_height, 100);
    EXPECT_EQ (tuplet->m_height, -100);
    EXPECT_EQ (tuplet->m_tupletTop, 10);
    EXPECT_EQ (tuplet->m_tupletBot, 8);
    EXPECT_EQ (tuplet->m_numberHOffset, 50);
    EXPECT_EQ (tuplet->m_repelH, 0);
    EXPECT_EQ (tuplet->m_childOffsets[4], 0);
    EXPECT_TRUE (tuplet->Has (CTuplet::kShowSecond));
    EXPECT_EQ (slur->m_ctrlX0, 256);
    EXPECT_EQ (slur->m_ctrlX1, 768);
    EXPECT_EQ (slur->m_ctrlY0, -200);
    EXPECT_EQ (slur->m_ctrlY1, -150);
    // the playback record was inserted zeroed, then given the offset clock and the percentage
    EXPECT_EQ (slur->m_playback.flags, 0);
    EXPECT_EQ (slur->GetOffsetClock(), 6);
    // The record stores 50, yet a version 1023 slur is expected to read 100, in the playback
    // record as well. The later slur below keeps its stored 90.
    EXPECT_EQ (slur->m_notePct, 100);
    EXPECT_EQ (slur->m_playback.durValue, 100);
    EXPECT_EQ (slur->m_repelVOffsets[0], 0);
    EXPECT_EQ (slur->m_childOffsets[0], 0);
}

TEST (OldSpannerRecords, LaterSlurKeepsItsPlayback)
{
    // From version 1024 the playback record is in the file, so its flags and velocity must come
    // through instead of being zeroed.
    TOldFile state (1100);
    int warnings = 0;
    auto tb = ReadChunk (OldItemChunk ({ OldSlur (90) }), &warnings);
    EXPECT_EQ (warnings, 0);
    auto* slur = Find<CSlur> (*tb, SLUR_OBJ);
    ASSERT_NE (slur, nullptr);
    EXPECT_EQ (slur->GetLength(), 106);
    ExpectBlock (slur);
    EXPECT_EQ (slur->m_playback.flags, 1);
    EXPECT_EQ (slur->m_playback.velValue, 64);
    EXPECT_EQ (slur->m_notePct, 90);
    EXPECT_EQ (slur->m_playback.durValue, 90);
}

TEST (OldSpannerRecords, RecordCutAnywhereIsReportedAndDropped)
{
    for (int version : { 1023, 1100 })
    {
        TOldFile state (version);
        // Built inside the version loop because the builders choose their layout from the globals.
        // Each record is paired with the status to search for afterwards.
        const std::pair<juce::MemoryBlock, int> records[] = { { OldTie(), TIE_OBJ }, { OldTuplet(), TUPLET_OBJ }, { OldSlur (100), SLUR_OBJ },
                                                              { OldBend (BEND_OBJ), BEND_OBJ }, { OldBend (BARRE_OBJ), BARRE_OBJ },
                                                              { OldDynamic (5), DYNAMIC_OBJ }, { OldHairpin(), HAIRPIN_OBJ },
                                                              { OldHarpPed(), HARPPED_OBJ } };
        for (const auto& [record, status] : records)
            for (int cut = 0; cut < (int) record.getSize(); ++cut)
            {
                SCOPED_TRACE (juce::String (version) + " cut " + juce::String (cut));
                int warnings = 0;
                auto tb = ReadChunk (OldItemChunk ({ record }, cut), &warnings);
                // Exactly one message per cut: neither silence nor a series of follow-on reports.
                EXPECT_EQ (warnings, 1);
                CScoreItem* p = nullptr;
                EXPECT_FALSE (tb->GetNextItem (p, status));
                // Dropping the partial record must also leave the bar's item list intact, not just
                // hide the item.
                EXPECT_TRUE (tb->GetItems()->IsWellFormed());
            }
    }
}

TEST (OldSpannerRecords, RecordTooShortForItsClassIsCorrupt)
{
    TOldFile state (1100);
    // The stated length agrees with the bytes written: 32 for header and block plus 20 filler make
    // 52, which is 60 less the 8 header bytes not stored. The record is thus complete in the chunk
    // and fails only because a slur needs more.
    TBig r = Spanner (SLUR_OBJ, 60); // a slur record that ends inside its fields
    for (int i = 0; i < 20; ++i)
        r.B (0);
    int warnings = 0;
    auto tb = ReadChunk (OldItemChunk ({ r.m }), &warnings);
    EXPECT_EQ (warnings, 1);
    EXPECT_EQ (Find<CSlur> (*tb, SLUR_OBJ), nullptr);
}

TEST (OldSpannerRecords, BendsAndBarresConvertTheirPointsAndFlags)
{
    for (int version : { 1023, 1100 })
    {
        SCOPED_TRACE (version);
        TOldFile state (version);
        int warnings = 0;
        auto tb = ReadChunk (OldItemChunk ({ OldBend (BEND_OBJ), OldBend (BARRE_OBJ) }), &warnings);
        EXPECT_EQ (warnings, 0);
        auto* bend = Find<CBend> (*tb, BEND_OBJ);
        auto* barre = Find<CBarre> (*tb, BARRE_OBJ);
        ASSERT_NE (bend, nullptr);
        ASSERT_NE (barre, nullptr);
        // A barre is checked through CBend, so the fields common to both are tested once; where
        // the two differ follows after the loop.
        for (CBend* b : { bend, (CBend*) barre })
        {
            ExpectBlock (b);
            EXPECT_EQ (b->m_type, 3);
            EXPECT_EQ (b->m_amount, 4);
            EXPECT_EQ (b->m_numMidPoints, 1);
            EXPECT_EQ (b->m_usesPitchBend, 1);
            EXPECT_EQ (b->m_txHOffset, 50);
            EXPECT_EQ (b->GetBendPoint (0)->slot, 1024 + 64);
            EXPECT_EQ (b->GetBendPoint (0)->bar, 0);
            EXPECT_EQ (b->GetBendPoint (0)->amount, -3);
            EXPECT_EQ (b->GetBendPoint (0)->vOffset, -100);
            EXPECT_EQ (b->GetBendPoint (0)->txHOffset, 50);
            // Version 1023 has no playback record in the file, so the inserted one must be all
            // zero in these fields.
            EXPECT_EQ (b->m_playback.ctrlNum0, version > 1023 ? 3 : 0);
            EXPECT_EQ (b->m_playback.velValue, version > 1023 ? 300 : 0);
            EXPECT_EQ (b->m_childOffsets[3], 0);
        }
        // Eight bytes more than the version 1100 record of 92; a version 1023 bend grows by 40,
        // since it gains the playback record too.
        EXPECT_EQ (bend->GetLength(), 100);
        EXPECT_EQ (bend->m_subType, 6);
        EXPECT_EQ (bend->m_txVOffset, -100);
        EXPECT_EQ (barre->GetLength(), 102);
        // The stored 6 is kept for a bend but reset for a barre, whose vertical text offset also
        // gets a further -32: -100 becomes -132.
        EXPECT_EQ (barre->m_subType, 0);
        EXPECT_EQ (barre->m_txVOffset, -132);
        EXPECT_EQ (barre->m_barreFlags, (uint16_t) (0x09 | (0xC1 << 8)));
    }
}


TEST (OldMarkRecords, DynamicsHairpinsAndHarpPedalsConvert)
{
    for (int version : { 1023, 1100 })
    {
        SCOPED_TRACE (version);
        TOldFile state (version);
        int warnings = 0;
        auto tb = ReadChunk (OldItemChunk ({ OldDynamic (5), OldHairpin(), OldHarpPed() }), &warnings);
        EXPECT_EQ (warnings, 0);

        // All dynamics are gathered, not just the first, so a record read twice would show in the
        // count.
        std::vector<CDynamic*> dynamics;
        for (CScoreItem* p = nullptr; tb->GetNextItem (p, DYNAMIC_OBJ);)
            dynamics.push_back (static_cast<CDynamic*> (p));
        ASSERT_EQ (dynamics.size(), 1u);
        const CDynamic* d = dynamics[0];
        EXPECT_EQ (d->GetLength(), CDynamic::kLength);
        EXPECT_EQ (d->m_index, 5);
        // older documents' dynamics play by velocity
        EXPECT_EQ (d->m_playType, version > 1023 ? 1 : 0);
        EXPECT_EQ (d->m_value, 90);
        EXPECT_EQ (d->m_ctrl, 11);
        EXPECT_EQ (d->m_vOffset, 50);
        EXPECT_EQ (d->m_hOffset, -100);
        EXPECT_EQ (d->m_repelHOffset, 0);
        EXPECT_TRUE (d->IsOpaque());
        EXPECT_EQ (d->m_childOffset[0], 0);
        EXPECT_EQ (d->m_childOffset[1], 0);
        EXPECT_EQ (d->m_clock, 480);
        EXPECT_EQ (d->m_slot, 256);

        auto* h = Find<CHairpin> (*tb, HAIRPIN_OBJ);
        ASSERT_NE (h, nullptr);
        EXPECT_EQ (h->GetLength(), CHairpin::kLength);
        EXPECT_EQ (h->m_type, 1);
        EXPECT_EQ (h->m_vOffset, 50);
        EXPECT_EQ (h->m_topVOffset, 100);
        EXPECT_EQ (h->m_endBar, 1);
        EXPECT_EQ (h->m_endSlot, 700);
        EXPECT_EQ (h->m_startHOffset, -50);
        EXPECT_EQ (h->m_controller, 7);
        EXPECT_EQ (h->m_values[0], 100);
        // before 1024: four values spread over seven, no text or glyphs, the program's words
        EXPECT_EQ (h->m_values[6], version > 1023 ? 40 : 70);
        // The older four values land on every second place with midpoints between them: 100, 95,
        // 90, 85, 80, 75, 70. The later form stores all seven, so the second is 90.
        EXPECT_EQ (h->m_values[1], version > 1023 ? 90 : 95);
        EXPECT_EQ (h->m_font.size, version > 1023 ? 12 : gHairpinFont.size);
        EXPECT_STREQ (h->m_text, version > 1023 ? "dim." : "decresc.");
        // The stored dash flag is set in both versions, and the expected result is 0 in both.
        EXPECT_EQ (h->m_hasDash, 0);
        EXPECT_EQ (h->m_playType, version > 1023 ? 1 : 0);
        EXPECT_EQ (h->m_dynamicType[0], version > 1023 ? 5 : 0);
        EXPECT_EQ (h->m_dynamicType[1], 0) << "a glyph past the table reads as none";
        EXPECT_EQ (h->m_dynamicType[2], version > 1023 ? 8 : 0);
        EXPECT_EQ (h->m_dynamicHOffset[2], version > 1023 ? 50 : 0);
        for (int16_t v : h->m_childOffsets)
            EXPECT_EQ (v, 0);

        auto* harp = Find<CHarpPed> (*tb, HARPPED_OBJ);
        ASSERT_NE (harp, nullptr);
        EXPECT_EQ (harp->GetLength(), CHarpPed::kLength);
        // Display type 9 is stored and falls back to 3.
        EXPECT_EQ (harp->m_type, 3);
        EXPECT_EQ (harp->m_change, 0x03);
        EXPECT_EQ (harp->m_hOffset, 50);
        EXPECT_EQ (harp->m_vOffset, -100);
        EXPECT_EQ (harp->m_data[0], -1);
        EXPECT_EQ (harp->m_data[1], 1);
        EXPECT_EQ (harp->m_data[3], 1) << "positions are kept to -1..1";
        EXPECT_EQ (harp->GetCtrlNum (0), 70);
        EXPECT_EQ (harp->GetCtrlValue (0), 40);
    }
}
