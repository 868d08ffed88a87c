#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <juce_core/juce_core.h>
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

// Insertions start from an index of the last node of each group of ticks: whatever order
// events come in and leave, the list stays in tick order, equal ticks first in first out.
// Ticks are close (one group), spread over many groups, far apart (groups sharing an index
// entry) and negative; removals take nodes from the front and from the middle, as the
// dispatcher does with sounding notes.
TEST (SeqQueue, OrderHoldsUnderMixedInsertionsAndRemovals)
{
    auto q = std::make_unique<TSeqQueue>();
    q->Reset();
    juce::Random random (4711);
    std::vector<std::pair<int64_t, int>> model; // (tick, serial) in queue order
    int serial = 0;
    const int64_t spans[] = { 16, 600, 3000000 };
    for (int round = 0; round < 20000; ++round)
    {
        const int64_t span = spans[round / 500 % 3];
        if (random.nextInt (3) != 0 && q->HasRoom (0))
        {
            const int64_t tick = random.nextInt64() % span - (span > 1000 ? 20 : 0);
            TSeqEvent e {};
            e.tick = tick;
            e.value = serial;
            ASSERT_NE (q->Insert (e), nullptr);
            auto at = std::upper_bound (model.begin(), model.end(), tick, [] (int64_t t, const auto& m) { return t < m.first; });
            model.insert (at, { tick, serial++ });
        }
        else if (! model.empty())
        {
            const int skip = random.nextInt ((int) std::min<size_t> (model.size(), 8));
            q->Rewind();
            for (int i = 0; i < skip; ++i)
                q->Advance();
            q->RemoveNext();
            model.erase (model.begin() + skip);
        }
        if (round % 250 == 0)
        {
            std::vector<std::pair<int64_t, int>> listed;
            for (const TSeqEvent* e = q->First(); e != nullptr; e = e->next)
                listed.push_back ({ e->tick, (int) e->value });
            ASSERT_EQ (listed, model) << "round " << round;
        }
    }
}
