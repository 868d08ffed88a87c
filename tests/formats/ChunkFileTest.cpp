/*
 * Checks how CChunkFile reads tagged, length-prefixed chunks from byte arrays written out in the
 * tests. BeginChunk matches a tag and opens a window of the stated length, the Get and Read calls
 * take values from that window, and EndChunk or NextChunk moves on from it. Several tests give
 * lengths that the data cannot satisfy, and expect reads to yield zeros and the position to stay
 * within the data. The stream and its bytes are locals declared before the reader, so they outlive
 * it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include "formats/CChunkFile.h"

namespace
{
juce::MemoryBlock Bytes (std::initializer_list<int> v)
{
    juce::MemoryBlock m;
    for (int b : v)
    {
        uint8_t c = (uint8_t) b;
        m.append (&c, 1);
    }
    return m;
}

// A stream that cannot tell its size (a pipe, a socket) and notes the largest read asked of it.
class UnsizedStream : public juce::InputStream
{
public:
    // The false tells the JUCE stream not to copy the data, so the memory block must outlive this
    // object.
    explicit UnsizedStream (const juce::MemoryBlock& m) : m_in (m, false) {}
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return m_in.isExhausted(); }
    int read (void* dest, int bytes) override
    {
        // Notes the size asked for, not the size delivered, because a huge request is what the
        // test looks for even when few bytes come back.
        largestRead = std::max (largestRead, bytes);
        return m_in.read (dest, bytes);
    }
    juce::int64 getPosition() override { return m_in.getPosition(); }
    bool setPosition (juce::int64 pos) override { return m_in.setPosition (pos); }
    int largestRead = 0;

private:
    juce::MemoryInputStream m_in;
};
} // namespace

TEST (ChunkFile, BoundedReadsStopAtChunkEnd)
{
    // A tag, a big-endian length of 6, three shorts as the body, and then a 9 that belongs to no
    // chunk.
    auto m = Bytes ({ 'A', 'B', 'C', 'D', 0, 0, 0, 6, 0, 1, 0, 2, 0, 3, 0, 9 });
    juce::MemoryInputStream in (m, false);
    CChunkFile f (in);
    EXPECT_EQ (f.BeginChunk (CChunkFile::MakeTag ("ABCD")), 6);
    EXPECT_EQ (f.GetShort(), 1);
    EXPECT_EQ (f.GetShort(), 2);
    EXPECT_EQ (f.GetShort(), 3);
    // The window is used up, so this read gives 0 and counts as one short read. It must not take
    // the 9, which is read after EndChunk.
    EXPECT_EQ (f.GetShort(), 0);
    EXPECT_EQ (f.GetShortReads(), 1);
    f.EndChunk();
    EXPECT_EQ (f.GetShort(), 9);
}

TEST (ChunkFile, TagMismatchAndAnyTag)
{
    auto m = Bytes ({ 'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0, 5 });
    {
        juce::MemoryInputStream in (m, false);
        CChunkFile f (in);
        EXPECT_EQ (f.BeginChunk (CChunkFile::MakeTag ("ABCD")), 0);
        // Only the four tag bytes are consumed on a mismatch; the length is still unread.
        EXPECT_EQ (f.GetPosition(), 4);
    }
    juce::MemoryInputStream in (m, false);
    CChunkFile f (in);
    EXPECT_EQ (f.GetTag(), CChunkFile::MakeTag ("XYZW"));
    EXPECT_EQ (f.BeginChunk (0), 2); // the tag was read by the caller
    EXPECT_EQ (f.GetShort(), 5);
}

TEST (ChunkFile, LengthsBeyondTheFile)
{
    // One length is far too large and the other is negative once read as a signed number. The
    // whole file is 10 bytes, so no call may move the position beyond that.
    for (int len : { 0x7fffffff, -5 })
    {
        SCOPED_TRACE (len);
        auto m = Bytes ({ 'A', 'B', 'C', 'D', (len >> 24) & 255, (len >> 16) & 255, (len >> 8) & 255, len & 255, 0, 7 });
        juce::MemoryInputStream in (m, false);
        CChunkFile f (in);
        f.BeginChunk (CChunkFile::MakeTag ("ABCD"));
        char buf[64] = {};
        f.ReadBytes (buf, 64);
        f.GetLong();
        f.NextChunk();
        EXPECT_LE (f.GetPosition(), 10);
    }
}

TEST (ChunkFile, NextChunkReadsInnerChunks)
{
    // The outer length of 12 is the short (2) plus the inner tag (4), length (4) and body (2). The
    // last two bytes lie outside it.
    auto m = Bytes ({ 'O', 'U', 'T', 'R', 0, 0, 0, 12, 0, 1, 'I', 'N', 'N', 'R', 0, 0, 0, 2, 0, 4, 0, 0 });
    juce::MemoryInputStream in (m, false);
    CChunkFile f (in);
    f.BeginChunk (CChunkFile::MakeTag ("OUTR"));
    EXPECT_EQ (f.GetShort(), 1);
    int32_t tl[2];
    EXPECT_EQ (f.NextChunk (tl), 2);
    EXPECT_EQ (tl[0], CChunkFile::MakeTag ("INNR"));
    EXPECT_EQ (f.GetShort(), 4);
}

TEST (ChunkFile, ValuesAndStrings)
{
    auto m = Bytes ({ 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 110, 0, 0, 0, 220,
                      0x01, 0x20, 0xff, 0xff, 3, 'a', 'b', 'c', 4, 'w', 'x', 'y', 'z', 0 });
    juce::MemoryInputStream in (m, false);
    CChunkFile f (in);
    // Skips the first two longs, so that the rectangle starts at the 10.
    f.Seek (8, 0);
    TRect r;
    f.ReadRect (&r);
    EXPECT_EQ (r.x, 10);
    // The file stores left, top, right and bottom, so the width is 110 - 10.
    EXPECT_EQ (r.w, 100);
    EXPECT_EQ (r.h, 200);
    // 0x0120 is 288 and reads as 1200, a factor of 25 / 6. With the same factor -1 would be -4.17,
    // and it reads as -4.
    EXPECT_EQ (f.GetCoord(), 1200);
    EXPECT_EQ (f.GetCoord(), -4);
    char s[32];
    f.ReadPString (s, 32);
    EXPECT_STREQ (s, "abc");
    // A limit of 3 leaves room for two letters and the terminator. The position still passes all
    // four letters and the 0 that pads the string's 5 bytes to an even 6.
    f.ReadPString (s, 3);
    EXPECT_STREQ (s, "wx");
    EXPECT_EQ (f.GetPosition(), (int64_t) m.getSize());
}

// Sides at the ends of the range (found by fuzzing an old score's page list): the size stays
// in range instead of overflowing.
TEST (ChunkFile, RectOfExtremeSides)
{
    // left, top, right, bottom
    auto m = Bytes ({ 0x80, 0, 0, 0, 0x7f, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0x80, 0, 0, 0 });
    juce::MemoryInputStream in (m, false);
    CChunkFile f (in);
    TRect r;
    f.ReadRect (&r);
    EXPECT_EQ (r.x, INT32_MIN);
    EXPECT_EQ (r.y, INT32_MAX);
    // Right minus left is 2^32 - 1, which does not fit in 32 bits and is held at the maximum. The
    // height is the same case with the sign turned.
    EXPECT_EQ (r.w, INT32_MAX);
    EXPECT_EQ (r.h, INT32_MIN);
}

TEST (ChunkFile, BitOrderConversions)
{
    EXPECT_EQ (FlipBits17 (0x80), 0x01);
    EXPECT_EQ (FlipBits17 (0x01), 0x02);
    EXPECT_EQ (FlipBits2114 (0xC0), 0x03);
    EXPECT_EQ (FlipBits2114 (0x01), 0x10);
    EXPECT_EQ (FlipBits2114 (0x08), 0x80);
    // The top bit has no place in this order and is dropped, unlike in the other conversions.
    EXPECT_EQ (FlipBits1232 (0x80), 0x00);
    EXPECT_EQ (FlipBits1232 (0x01), 0x40);
    EXPECT_EQ (ReverseBits (0x01), 0x80);
}

// A damaged length must not size the window when the stream cannot say how much it holds:
// the body is read in bounded steps and the window holds what was really there.
TEST (ChunkFile, HugeLengthOnAStreamOfUnknownSize)
{
    auto m = Bytes ({ 'A', 'B', 'C', 'D', 0x7f, 0xff, 0xff, 0xff, 0, 7, 0, 8 });
    UnsizedStream in (m);
    CChunkFile f (in);
    // The length is returned as the file states it, though only four bytes follow; GetWindowLeft
    // tells what was really read.
    EXPECT_EQ (f.BeginChunk (CChunkFile::MakeTag ("ABCD")), 0x7fffffff);
    EXPECT_EQ (f.GetWindowLeft(), 4);
    EXPECT_LE (in.largestRead, 1 << 20);
    EXPECT_EQ (f.GetShort(), 7);
    EXPECT_EQ (f.GetShort(), 8);
    EXPECT_EQ (f.GetShort(), 0);
}
