/*
 * Tests how CStaffArray inserts, removes, resizes and copies staves, and how it reads them from an
 * old chunk. MakeStaves puts staff i at y position i * 100, so after a shift the position tells
 * which staff landed where. The reading tests build a chunk in memory with Chunk and open it
 * through CChunkFile before ReadOld takes the list tag and count from its body. A bad list is
 * reported by a thrown TError.
 */
#include <gtest/gtest.h>
#include "app/TEngraverSettings.h"
#include <vector>
#include "formats/CChunkFile.h"
#include "score/CStaffArray.h"

namespace
{
CStaffArray MakeStaves (int n)
{
    CStaffArray a;
    for (int i = 0; i < n; ++i)
    {
        CStaff s;
        TEngraverSettings engraver;
        engraver.SetDefaults();
        s.Init (i * 100, 0, engraver);
        a.Add (s);
    }
    return a;
}

juce::MemoryBlock Chunk (const char* tag, const std::vector<uint8_t>& body)
{
    juce::MemoryBlock m;
    m.append (tag, 4);
    const uint32_t n = (uint32_t) body.size();
    // The length goes out high byte first and counts the body alone: six bytes give 0, 0, 0, 6.
    const uint8_t len[4] = { (uint8_t) (n >> 24), (uint8_t) (n >> 16), (uint8_t) (n >> 8), (uint8_t) n };
    m.append (len, 4);
    for (uint8_t b : body)
        m.append (&b, 1);
    return m;
}
} // namespace

TEST (CArray, InsertCopiesAppendsOrShiftsKeepingBytes)
{
    auto a = MakeStaves (2);
    CStaff extra;
    TEngraverSettings engraver;
    engraver.SetDefaults();
    extra.Init (777, 1, engraver);
    a.InsertCopies (a.size(), extra, 3);
    ASSERT_EQ (a.size(), 5);
    EXPECT_EQ (+a[4].m_yPos, 777);
    a.InsertCopies (0, a[1], 3); // the source lives in the array and moves
    ASSERT_EQ (a.size(), 8);
    // The positions are now 100, 100, 100, 0, 100, 777, 777, 777: three copies, then the five old
    // staves.
    EXPECT_EQ (+a[0].m_yPos, 100);
    EXPECT_EQ (+a[3].m_yPos, 0);
    EXPECT_EQ (+a[4].m_yPos, 100);
    a.InsertCopies (0, extra, 0);
    EXPECT_EQ (a.size(), 8);
}

TEST (CArray, GrowthAndShrinkRule)
{
    CStaffArray a;
    CStaff s;
    a.Add (s);
    EXPECT_EQ (a.GetCapacity(), 8); // 1 + 0 + 8 rounded down to 8
    for (int i = 0; i < 9; ++i)
        a.Add (s);
    EXPECT_EQ (a.GetCapacity(), 16); // need 9: 9 + 4 + 8 = 21 -> 16
    // Ten staves are there, so the count of 100 is cut to the eight from index 2 on, and the
    // capacity drops to what is left.
    a.RemoveRange (2, 100);
    EXPECT_EQ (a.size(), 2);
    EXPECT_EQ (a.GetCapacity(), 2);
}

TEST (CArray, RemoveRangeClampsToTheArray)
{
    auto a = MakeStaves (5);
    a.RemoveRange (-2, 3); // removes 0
    ASSERT_EQ (a.size(), 4);
    EXPECT_EQ (+a[0].m_yPos, 100);
    a.RemoveRange (10, 2);
    EXPECT_EQ (a.size(), 4);
    a.RemoveRange (3, 50);
    EXPECT_EQ (a.size(), 3);
}

TEST (CArray, CopyIsDeepAndRemoveAtReturnsTheStaff)
{
    auto a = MakeStaves (3);
    CStaffArray b (a);
    b[1].m_yPos = 5;
    EXPECT_EQ (+a[1].m_yPos, 100);
    CStaff out = b.RemoveAt (0);
    EXPECT_EQ (+out.m_yPos, 0);
    EXPECT_EQ (b.size(), 2);
    EXPECT_EQ (b.RemoveAt (9).GetLength(), CStaff::kLength);
}

TEST (CArray, ReadOldChecksTagAndCount)
{
    struct TCase
    {
        const char* tag;
        std::vector<uint8_t> body;
        int error;
    };
    // The last two body bytes are a signed count, high byte first: 0xff 0xfe is -2, and 0x7f 0x00
    // is 32512 with no record bytes behind it.
    const TCase cases[] = {
        { "XXXX", { 'L', 'I', 'S', 'T', 0, 0 }, kErrUnknownFileType }, // wrong list tag
        { "XXXX", { 'S', 'T', 'F', 'L', 0xff, 0xfe }, kErrCorrupted },  // negative count
        { "XXXX", { 'S', 'T', 'F', 'L', 0x7f, 0x00 }, kErrCorrupted },  // more records than bytes
    };
    for (const auto& c : cases)
    {
        auto block = Chunk (c.tag, c.body);
        juce::MemoryInputStream in (block, false);
        CChunkFile file (in);
        ASSERT_GT (file.BeginChunk (CChunkFile::MakeTag ("XXXX")), 0);
        CStaffArray a = MakeStaves (2);
        int error = 0;
        try
        {
            a.ReadOld (nullptr, file, CChunkFile::MakeTag ("STFL"));
        }
        catch (TError e)
        {
            error = e;
        }
        EXPECT_EQ (error, c.error);
    }
}

TEST (CArray, ReadOldWithZeroRecordsEmptiesTheArray)
{
    auto block = Chunk ("XXXX", { 'S', 'T', 'F', 'L', 0, 0 });
    juce::MemoryInputStream in (block, false);
    CChunkFile file (in);
    file.BeginChunk (CChunkFile::MakeTag ("XXXX"));
    // The array starts with three staves, so a read that left it untouched would fail.
    CStaffArray a = MakeStaves (3);
    a.ReadOld (nullptr, file, CChunkFile::MakeTag ("STFL"));
    EXPECT_EQ (a.size(), 0);
}
