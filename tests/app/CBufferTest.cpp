/*
 * Checks CBuffer against a std::vector that receives the same bytes, then its resizing on its own.
 * The first test appends, inserts and clears; the second shrinks and regrows a block to see which
 * bytes survive.
 */
#include "app/CBuffer.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

TEST (CBufferTest, ItemsAppendAndInsertInPlaceAcrossGrowth)
{
    CBuffer buffer;
    EXPECT_EQ (buffer.GetData(), nullptr);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 5000; ++i)
    {
        // The first two bytes encode i, 300 as 0x2c 0x01, so a lost or displaced item shows in the
        // final memcmp.
        const uint8_t item[3] = { (uint8_t) i, (uint8_t) (i >> 8), 0x5a };
        ASSERT_TRUE (buffer.AddItem (item, 3));
        expected.insert (expected.end(), item, item + 3);
    }
    // An insert in the middle moves the tail and answers the inserted bytes' new address.
    const uint8_t mid[2] = { 0xaa, 0xbb };
    auto* at = static_cast<uint8_t*> (buffer.InsertItem (static_cast<uint8_t*> (buffer.GetData()) + 30, mid, 2));
    expected.insert (expected.begin() + 30, mid, mid + 2);
    ASSERT_NE (at, nullptr);
    EXPECT_EQ (at, static_cast<uint8_t*> (buffer.GetData()) + 30);
    // At the end is allowed, one past it not.
    auto* end = static_cast<uint8_t*> (buffer.GetData()) + buffer.GetSize();
    EXPECT_NE (buffer.InsertItem (end, mid, 2), nullptr);
    expected.insert (expected.end(), mid, mid + 2);
    // The accepted insert changed the size and may have moved the block, so the end is taken
    // afresh.
    end = static_cast<uint8_t*> (buffer.GetData()) + buffer.GetSize();
    EXPECT_EQ (buffer.InsertItem (end + 1, mid, 2), nullptr);
    EXPECT_FALSE (buffer.AddItem (mid, -1));

    // The count is of accepted items, not bytes: 5000 appends and two inserts, with the refused
    // calls left out. The size is 15004.
    EXPECT_EQ (buffer.GetCount(), 5002);
    ASSERT_EQ (buffer.GetSize(), expected.size());
    EXPECT_EQ (std::memcmp (buffer.GetData(), expected.data(), expected.size()), 0);

    buffer.Clear();
    EXPECT_EQ (buffer.GetSize(), 0u);
    EXPECT_EQ (buffer.GetCount(), 0);
    EXPECT_EQ (buffer.GetData(), nullptr);
    EXPECT_NE (buffer.InsertItem (nullptr, mid, 2), nullptr); // the start of an empty block
}

TEST (CBufferTest, GrowingWithZeroFillClearsBytesLeftFromBefore)
{
    CBuffer buffer;
    // Nonzero filling makes stale bytes visible: after the shrink to 10, bytes 10 to 59 must come
    // back as zero.
    std::vector<uint8_t> ones (100, 0xff);
    ASSERT_TRUE (buffer.AddItem (ones.data(), 100));
    buffer.SetSize (10, false);
    EXPECT_EQ (buffer.GetSize(), 10u);
    auto* data = static_cast<uint8_t*> (buffer.SetSize (60, true));
    ASSERT_NE (data, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (data[i], 0xff) << i;
    for (int i = 10; i < 60; ++i)
        ASSERT_EQ (data[i], 0) << i;
    EXPECT_EQ (buffer.SetSize (0, true), nullptr);
}
