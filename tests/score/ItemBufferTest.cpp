/*
 * Checks item records kept one after another in a buffer, first by clock position and then by
 * index through an array that also loads old chunks. Buffer fills a buffer with numbered
 * controllers and Order walks it back into a plain list, so a test can compare whole sequences.
 * TBytes and Chunk write old chunks in memory, where the count and the record lengths can
 * contradict the data. The last test reads stored files instead and looks at the addresses of what
 * was loaded.
 */
#include <gtest/gtest.h>
#include <vector>
#include "score/CItemBuffer.h"
#include "score/CItemArray.h"
#include "score/ConstructItem.h"
#include "score/CData.h"
#include "formats/CChunkFile.h"
#include "app/TError.h"
#include "TestPaths.h"
#include "support/OldChunkInput.h"
#include "items/CRawNote.h"

namespace
{
// A buffer of controllers at the given clocks, the values 1, 2, ... telling them apart.
CItemBuffer Buffer (std::initializer_list<int> clocks)
{
    CItemBuffer b;
    CBarItem eob;
    // The end item goes in first and must stay last: Order stops only there, so every later append
    // has to land ahead of it.
    b.Append (&eob);
    int v = 1;
    for (int c : clocks)
    {
        CData d;
        d.IBarItem (0, c, 0);
        d.SetData (v++, 0);
        b.Append (&d);
    }
    return b;
}

// Controllers give their value, other records their negated clock, so a rest at 480 shows as -480
// and can't be mistaken for a value. The walk has no null check and needs an end item.
std::vector<int> Order (CItemBuffer& b)
{
    std::vector<int> v;
    for (CBarItem* r = b.First(); r->m_status != EOB_OBJ; r = r->NextItem())
        v.push_back (r->IsData() ? static_cast<CData*> (r)->GetData1() : -r->m_clock);
    return v;
}
} // namespace

TEST (ItemBuffer, InsertAtEmptyBuffer)
{
    CItemBuffer b;
    CScoreItem* r = b.InsertAt (0, 40, false);
    EXPECT_EQ (b.getSize(), 40u);
    EXPECT_EQ (r->GetStatus(), EOB_OBJ);
    EXPECT_EQ (r->GetLength(), 20);
    EXPECT_EQ (b.InsertAt (0, 10, false), nullptr);
}

TEST (ItemBuffer, InsertPositions)
{
    auto b = Buffer ({ 0, 480, 480, 960 });
    // With false the new record goes ahead of those already at clock 480, with true behind them.
    // Making it a rest lets Order show its place.
    b.InsertAt (480, 20, false)->SetStatus (REST_OBJ);
    EXPECT_EQ (Order (b), (std::vector<int> { 1, -480, 2, 3, 4 }));
    auto a = Buffer ({ 0, 480, 480, 960 });
    a.InsertAt (480, 20, true)->SetStatus (REST_OBJ);
    EXPECT_EQ (Order (a), (std::vector<int> { 1, 2, 3, -480, 4 }));

    auto d = Buffer ({ 0 });
    // A live record at the same clock would now come second; a deleted one keeps its place at the
    // front.
    d.First()->Delete (nullptr);
    d.InsertAt (0, 20, false);
    EXPECT_EQ (d.First()->m_flags & CBarItem::kDeleted, CBarItem::kDeleted);

    auto c = Buffer ({ 0, 960 });
    CData late;
    late.IBarItem (0, 2000, 0);
    late.SetData (9, 0);
    c.AddItem (&late);
    EXPECT_EQ (Order (c), (std::vector<int> { 1, 2, 9 }));
    EXPECT_TRUE (c.IsWellFormed());
}

TEST (ItemBuffer, ResizeDuplicateRemove)
{
    auto b = Buffer ({ 0, 10, 20 });
    CBarItem* second = b.First()->NextItem();
    // The second argument is a change in bytes, not a new length: 20 + 12 = 32, then 28, then 20
    // again. Each call's result replaces the old pointer.
    auto* r = b.ResizeItem (second, 12);
    EXPECT_EQ (r->GetLength(), 32);
    r = b.ResizeItem (r, -4);
    EXPECT_EQ (r->GetLength(), 28);
    EXPECT_EQ (static_cast<CData*> (static_cast<CBarItem*> (r)->NextItem())->GetData1(), 3);
    r = b.ResizeItem (r, -8);
    r = b.DuplicateItem (r);
    EXPECT_EQ (Order (b), (std::vector<int> { 1, 2, 2, 3 }));
    EXPECT_EQ (b.CountItems(), 4);
    b.RemoveItem (r);
    EXPECT_EQ (Order (b), (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE (b.IsWellFormed());
}

TEST (ItemArray, IndexedAccess)
{
    CItemArray a;
    for (int i = 0; i < 3; ++i)
    {
        CData d;
        d.SetData (i + 1, 0);
        a.InsertItem (i, &d);
    }
    EXPECT_EQ (static_cast<CData*> (a.GetItem (0))->GetData1(), 1);
    // An index below zero gives the first item, while one past the end gives null.
    EXPECT_EQ (static_cast<CData*> (a.GetItem (-4))->GetData1(), 1);
    EXPECT_EQ (a.GetItem (3), nullptr);
    EXPECT_EQ (a.GetItem (1000), nullptr);
    CData d;
    d.SetData (9, 0);
    // An index beyond the count appends, so 99 ends up as item 3.
    a.InsertItem (99, &d);
    EXPECT_EQ (static_cast<CData*> (a.GetItem (3))->GetData1(), 9);
    EXPECT_EQ (a.GetCount(), 4);
    EXPECT_TRUE (a.GetBuffer().IsWellFormed());
    auto copy = a.Clone();
    EXPECT_EQ (copy->GetCount(), 4);
}

namespace
{
struct TBytes
{
    juce::MemoryBlock m;
    void B (int v) { uint8_t b = (uint8_t) v; m.append (&b, 1); }
    // High byte first, whatever the byte order of the machine.
    void S (int v) { B (v >> 8); B (v); }
    void L (int v) { S (v >> 16); S (v); }
    void Item (int status, bool deleted)
    {
        S (16); B (status); B (0); B (0); B (deleted ? 0x40 : 0); S (0); S (0); B (0); B (0);
    }
};

// The body is built first because its length is written ahead of it. That length covers the four
// zero bytes, the count and the records, but not the tag or itself. The count is taken as given,
// so it may disagree with the records.
juce::MemoryBlock Chunk (const char* tag, int count, const std::function<void (TBytes&)>& body)
{
    TBytes b;
    b.L (0);
    b.S (count);
    body (b);
    TBytes c;
    c.m.append (tag, 4);
    c.L ((int) b.m.getSize());
    c.m.append (b.m.getData(), b.m.getSize());
    return c.m;
}
} // namespace

TEST (ItemArray, ReadOldDropsDeleted)
{
    auto data = Chunk ("PITM", 5, [] (TBytes& b) {
        for (int i = 0; i < 5; ++i)
            b.Item (CONTROLLER_OBJ, i == 1 || i == 3);
    });
    // The stream doesn't copy the block (false), so data must outlive it.
    juce::MemoryInputStream in (data, false);
    CChunkFile file (in);
    CItemArray a;
    a.ReadOld (nullptr, file, CChunkFile::MakeTag ("PITM"));
    EXPECT_EQ (a.GetCount(), 3);
    EXPECT_EQ (a.GetBuffer().CountItems(), 3);
    EXPECT_TRUE (a.GetBuffer().IsWellFormed());
}

TEST (ItemArray, ReadOldRejectsBadChunks)
{
    struct Case { const char* name; int count; std::function<void (TBytes&)> body; };
    const Case cases[] = {
        { "negative count", -1, [] (TBytes&) {} },
        { "count beyond chunk", 4, [] (TBytes& b) { b.Item (CONTROLLER_OBJ, false); } },
        { "length beyond chunk", 1, [] (TBytes& b) { b.S (900); b.B (NOTE_OBJ); b.B (0); } },
        { "status of no item", 1, [] (TBytes& b) { b.Item (3, false); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto data = Chunk ("PITM", c.count, c.body);
        juce::MemoryInputStream in (data, false);
        CChunkFile file (in);
        CItemArray a;
        EXPECT_THROW (a.ReadOld (nullptr, file, CChunkFile::MakeTag ("PITM")), TError);
    }
}

// Old records found by fuzzing (kept in tests/fixtures/fuzz-findings, with the fuzz target's
// reader and version bytes first): an odd record length put the next record at an odd address,
// an odd mark length a note's next mark. Every record and mark lies at an even place.
TEST (ItemArray, OldRecordsAndMarksLieAtEvenPlaces)
{
    for (const char* name : { "oldchunks-misaligned-1.bin", "oldchunks-misaligned-2.bin" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock block;
        ASSERT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name).loadFileAsData (block));
        // Two bytes or fewer would leave no chunk data after the lead bytes.
        ASSERT_GT (block.getSize(), 2u);
        CItemArray a;
        {
            OldChunkInput old (static_cast<const uint8_t*> (block.getData()), block.getSize());
            // Loading and refusing with TError both pass; another exception still fails the test.
            try
            {
                a.ReadOld (nullptr, old.file, CChunkFile::MakeTag ("PITM"));
            }
            catch (TError)
            {
            }
        }
        // the fault showed while the records were read (the sanitizers report it); a refused
        // chunk leaves nothing to look at
        int marks = 0;
        for (int i = 0; i < a.GetCount(); ++i)
        {
            CScoreItem* item = a.GetItem (i);
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (reinterpret_cast<uintptr_t> (item) % 2, 0u) << "record " << i;
            if (item->GetStatus() != NOTE_OBJ)
                continue;
            auto* note = static_cast<CRawNote*> (item);
            for (int k = 0; k < note->GetNumMarks(); ++k, ++marks)
                EXPECT_EQ (reinterpret_cast<uintptr_t> (note->GetMark (k)) % 2, 0u) << "record " << i << " mark " << k;
        }
        // A refused file can pass without a single address checked, so the counts show how much
        // was covered.
        std::printf ("%s: %d records, %d marks\n", name, a.GetCount(), marks);
    }
}
