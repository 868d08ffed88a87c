#include "playback/TSeqQueue.h"
#include <algorithm>
#include <juce_core/juce_core.h>
#include "playback/CMidi.h"

void TSeqQueue::Reset()
{
    static_assert ((kBuckets & (kBuckets - 1)) == 0);
    CHubLock lock;
    for (int i = 0; i < SEQ_QUEUE_NODES - 1; ++i)
        m_pool[i].next = &m_pool[i + 1];
    m_pool[SEQ_QUEUE_NODES - 1].next = nullptr;
    m_free.next = &m_pool[0];
    m_list.next = nullptr;
    m_cursor = &m_list;
    std::fill (std::begin (m_last), std::end (m_last), nullptr);
    __atomic_store_n (&m_count, (int16_t) 0, __ATOMIC_RELAXED);
}

// A listed node at or before every node of a tick earlier than `tick` that follows it: the
// new node goes after the nodes from there on whose tick is not later than its own.
TSeqEvent* TSeqQueue::StartFor (int64_t tick)
{
    const int64_t bucket = BucketOf (tick);
    // The last node of the tick's own bucket, when not later than it, has only later buckets
    // after it.
    if (TSeqEvent* e = m_last[bucket & (kBuckets - 1)]; e != nullptr && BucketOf (e->tick) == bucket && e->tick <= tick)
        return e;
    for (int64_t b = bucket - 1; b >= bucket - kBucketScan; --b)
        if (TSeqEvent* e = m_last[b & (kBuckets - 1)]; e != nullptr && BucketOf (e->tick) == b)
            return e;
    return &m_list;
}

TSeqEvent* TSeqQueue::Insert (const TSeqEvent& event)
{
    // Only this thread takes nodes from the pool; the dispatcher sees the node once linked.
    CHubLock lock;
    TSeqEvent* node = m_free.next;
    if (node == nullptr)
        return nullptr;
    m_free.next = node->next;
    *node = event;
    TSeqEvent* at = StartFor (event.tick);
    while (at->next != nullptr && at->next->tick <= event.tick)
        at = at->next;
    node->next = at->next;
    at->next = node;
    if (node->next == nullptr || BucketOf (node->next->tick) != BucketOf (node->tick))
        m_last[BucketOf (node->tick) & (kBuckets - 1)] = node;
    __atomic_store_n (&m_count, (int16_t) (m_count + 1), __ATOMIC_RELAXED);
    return node;
}

void TSeqQueue::RemoveNext()
{
    TSeqEvent* node = m_cursor->next;
    if (node == nullptr)
        return;
    m_cursor->next = node->next;
    // the node before it is its bucket's last now, if it is of that bucket
    TSeqEvent*& last = m_last[BucketOf (node->tick) & (kBuckets - 1)];
    if (last == node)
        last = m_cursor != &m_list && BucketOf (m_cursor->tick) == BucketOf (node->tick) ? m_cursor : nullptr;
    node->next = m_free.next;
    m_free.next = node;
    __atomic_store_n (&m_count, (int16_t) (m_count - 1), __ATOMIC_RELAXED);
}
