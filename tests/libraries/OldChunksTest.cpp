/*
 * Feeds hand-built chunks to the readers for old font tables and note spacing. Bytes assembles a
 * chunk in memory, a CChunkFile reads it through a memory stream, and the reader under test fills
 * a table or spacing record. Many cases make the count, the claimed length and the actual data
 * disagree, to pin down how much is taken over.
 */
#include <gtest/gtest.h>
#include "formats/CChunkFile.h"
#include "libraries/TFontStorage.h"
#include "libraries/TNoteSpacing.h"

namespace
{
struct Bytes
{
    juce::MemoryBlock block;
    void Short (int v)
    {
        // High byte first: 500 is 0x01F4 and is stored as 01 F4, and -4 becomes FF FC.
        const uint8_t b[2] = { (uint8_t) ((v >> 8) & 0xFF), (uint8_t) (v & 0xFF) };
        block.append (b, 2);
    }
    void Long (int32_t v)
    {
        // The high half goes first to keep the same byte order: 100000 is 0x000186A0 and gives 00
        // 01 86 A0.
        Short ((v >> 16) & 0xFFFF);
        Short (v & 0xFFFF);
    }
    void Tag (const char* t) { block.append (t, 4); }
    void Name (const char* n)
    {
        // The field always takes 32 bytes, zero padded, so an entry of id and name is 34 bytes
        // long.
        char buf[32] = {};
        std::strncpy (buf, n, sizeof (buf));
        block.append (buf, 32);
    }
    // A chunk of the given tag around `body`, with the length it claims.
    static Bytes Chunk (const char* tag, const Bytes& body, int claimed = -1)
    {
        Bytes c;
        c.Tag (tag);
        // A negative claim means the true body size. Any other value is written as it is, even if
        // it contradicts the data.
        c.Long (claimed < 0 ? (int32_t) body.block.getSize() : claimed);
        c.block.append (body.block.getData(), body.block.getSize());
        return c;
    }
};

constexpr int32_t kFnts = CChunkFile::MakeTag ("FNTS");
constexpr int32_t kAlot = CChunkFile::MakeTag ("ALOT");
} // namespace

TEST (OldChunks, FontTable)
{
    struct Case
    {
        const char* name;
        int count, entries, claimed;
        int expected;
    };
    // In the cut case the claim is 2 + 34 * 2 + 10 = 80 bytes: the count, two whole entries and 10
    // bytes of a third. Only the two whole ones may be returned.
    const Case cases[] = {
        { "exact", 2, 2, -1, 2 },
        { "count beyond the entries", 500, 2, -1, 2 },
        { "length beyond the file", 3, 3, 100000, 3 },
        { "cut inside an entry", 3, 3, 2 + 34 * 2 + 10, 2 },
        { "negative count", -4, 1, -1, 0 },
        { "zero count", 0, 2, -1, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bytes body;
        body.Short (c.count);
        for (int i = 0; i < c.entries; ++i)
        {
            body.Short (10 + i);
            body.Name (i == 0 ? "Times" : "Arial");
        }
        auto chunk = Bytes::Chunk ("FNTS", body, c.claimed);
        // Shortens the data to the claim plus the 8 bytes of tag and length, so 88 bytes remain in
        // the cut case. A claim larger than the body leaves the data alone.
        if (c.claimed > 0 && c.claimed < (int) body.block.getSize())
            chunk.block.setSize ((size_t) (8 + c.claimed));
        // The stream does not copy the block (false), so the chunk has to outlive it.
        juce::MemoryInputStream in (chunk.block, false);
        CChunkFile file (in);
        CStdArray<TFontStorage> table (kFontTableRoom);
        // This old entry must be gone afterwards, even when the count is zero or negative.
        table.Add (TFontStorage { 99, "old" });
        ReadFontTableChunk (table, file, kFnts);
        ASSERT_EQ (table.GetCount(), c.expected);
        if (c.expected == 0)
            EXPECT_EQ (table.GetCapacity(), kFontTableRoom);
        else
        {
            EXPECT_EQ (table[0].id, 10);
            EXPECT_STREQ (table[0].name, "Times");
            EXPECT_EQ (table.GetCapacity(), c.expected);
        }
    }
}

TEST (OldChunks, MacFontTableAndWrongTag)
{
    Bytes body;
    // Eight bytes come before the entry here, against two in the other layout. The entry itself is
    // again an id and a 32-byte name.
    body.Short (7);
    body.Short (1);
    body.Long (0);
    body.Short (3);
    body.Name ("Ferunel");
    auto chunk = Bytes::Chunk ("FNTS", body);
    {
        juce::MemoryInputStream in (chunk.block, false);
        CChunkFile file (in);
        CStdArray<TFontStorage> table;
        ReadOldMacFontNames (table, file, kFnts);
        ASSERT_EQ (table.GetCount(), 1);
        EXPECT_EQ (table[0].id, 3);
        EXPECT_STREQ (table[0].name, "Ferunel");
    }
    {
        juce::MemoryInputStream in (chunk.block, false);
        CChunkFile file (in);
        CStdArray<TFontStorage> table;
        // A tag that does not match the chunk must leave the table untouched.
        table.Add (TFontStorage { 1, "kept" });
        ReadFontTableChunk (table, file, CChunkFile::MakeTag ("XXXX"));
        EXPECT_EQ (table.GetCount(), 1);
    }
}

TEST (OldChunks, NoteSpacing)
{
    Bytes body;
    for (int i = 0; i < 32; ++i)
        body.Short (100 + i);
    auto chunk = Bytes::Chunk ("ALOT", body);
    juce::MemoryInputStream in (chunk.block, false);
    CChunkFile file (in);
    TNoteSpacing s;
    // The defaults must be set first, because the reader leaves some fields as they are and the
    // checks below rely on those.
    SetDefaultNoteSpacing (s);
    ReadOldNoteSpacing (s, file, kAlot);
    EXPECT_EQ (s.rows[0].normal, 1056); // the Breve row keeps its value
    // Values are multiplied by 5 and taken in groups of four, starting at row 1: 100, 101 and 102
    // give 500, 505 and 510. The fourth, 103, is not stored in reserved.
    EXPECT_EQ (s.rows[1].normal, 500);
    EXPECT_EQ (s.rows[1].dotted, 505);
    EXPECT_EQ (s.rows[1].triplet, 510);
    EXPECT_EQ (s.rows[1].reserved, 0);
    // Row 7 starts at value (7 - 1) * 4 = 24, so its triplet is value 26, giving 630.
    EXPECT_EQ (s.rows[7].triplet, (100 + 26) * 5);
    EXPECT_EQ (s.graceSpaceAround, 50);
    EXPECT_EQ (s.graceSpaceAfter, 0);

    // A short chunk fills only what it holds.
    Bytes shortBody;
    shortBody.Short (20);
    // Claims 64 bytes but holds one value: 20 * 5 = 100 goes to the first field, and the next
    // keeps its default of 858.
    auto shortChunk = Bytes::Chunk ("ALOT", shortBody, 64);
    juce::MemoryInputStream in2 (shortChunk.block, false);
    CChunkFile file2 (in2);
    TNoteSpacing t;
    SetDefaultNoteSpacing (t);
    ReadOldNoteSpacing (t, file2, kAlot);
    EXPECT_EQ (t.rows[1].normal, 100);
    EXPECT_EQ (t.rows[1].dotted, 858);
}
