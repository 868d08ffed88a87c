#include <gtest/gtest.h>
#include <memory>
#include "playback/TSeqQueue.h"

namespace
{
TSeqEvent At (int64_t tick, uint8_t data1)
{
    TSeqEvent e {};
    e.tick = tick;
    e.code = SEQ_NOTE_ON;
    e.data1 = data1;
    return e;
}
} // namespace

TEST (SeqQueue, SortsByTickAndKeepsEqualTicksInInsertionOrder)
{
    auto q = std::make_unique<TSeqQueue>();
    q->Reset();
    q->Insert (At (10, 1));
    q->Insert (At (5, 2));
    q->Insert (At (10, 3));
    q->Insert (At (0, 4));
    q->Insert (At (10, 5));
    std::vector<int> order;
    q->Rewind();
    while (TSeqEvent* e = q->PeekNext())
    {
        order.push_back (e->data1);
        q->RemoveNext();
    }
    EXPECT_EQ (order, (std::vector<int> { 4, 2, 1, 3, 5 }));
    EXPECT_EQ (q->Count(), 0);
}

TEST (SeqQueue, FullPoolRefusesAndOneRemovalMakesRoomForOne)
{
    auto q = std::make_unique<TSeqQueue>();
    q->Reset();
    for (int i = 0; i < TSeqQueue::SEQ_QUEUE_NODES; ++i)
        ASSERT_NE (q->Insert (At (i, 0)), nullptr) << i;
    EXPECT_FALSE (q->HasRoom (0));
    EXPECT_EQ (q->Insert (At (3, 9)), nullptr);
    EXPECT_EQ (q->Count(), TSeqQueue::SEQ_QUEUE_NODES);
    q->Rewind();
    q->RemoveNext();
    EXPECT_TRUE (q->HasRoom (0));
    EXPECT_FALSE (q->HasRoom (1));
    EXPECT_NE (q->Insert (At (3, 9)), nullptr);
    EXPECT_EQ (q->Insert (At (3, 9)), nullptr);
}

TEST (SeqQueue, HasRoomCountsTheNodesAsked)
{
    auto q = std::make_unique<TSeqQueue>();
    q->Reset();
    for (int i = 0; i < 9990; ++i)
        q->Insert (At (i, 0));
    EXPECT_TRUE (q->HasRoom (9));
    EXPECT_FALSE (q->HasRoom (10));
}
