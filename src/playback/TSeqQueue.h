#pragma once
#include <cstdint>
#include "playback/TSeqEvent.h"

// The time-ordered event queue over a fixed pool of nodes. Events with equal ticks leave in
// the order they were queued.
// Threads: Insert runs on the generating (message) thread and takes the current hub's spin
// lock around taking, filling and linking its node (a short walk, see StartFor). The cursor
// operations and RemoveNext are the dispatcher's: they run under the same lock (PlayTick is
// called with it held) or on a single thread.
class TSeqQueue
{
public:
    static constexpr int SEQ_QUEUE_NODES = 10000;

    // Every node into the free list in pool order; empty list; cursor at the anchor.
    void Reset();
    // Queues a copy of `event` (its next field ignored) after every queued event whose tick is
    // at or before event.tick. Returns the queued node, or null (nothing changed) when the pool
    // is empty.
    TSeqEvent* Insert (const TSeqEvent& event);
    // Cursor back to the list anchor.
    void Rewind() { m_cursor = &m_list; }
    // The node after the cursor, or null.
    TSeqEvent* PeekNext() const { return m_cursor->next; }
    void Advance() { m_cursor = m_cursor->next; }
    // Unlinks the node after the cursor and returns it to the pool.
    void RemoveNext();
    // count + n < SEQ_QUEUE_NODES.
    bool HasRoom (int n) const { return Count() + n < SEQ_QUEUE_NODES; }
    int Count() const { return __atomic_load_n (&m_count, __ATOMIC_RELAXED); }
    // First queued node (for walks under the lock), or null.
    TSeqEvent* First() const { return m_list.next; }

private:
    // Ticks are grouped in buckets of 16; m_last keeps, for each bucket (its number modulo the
    // table), the last listed node of that bucket, or null when unknown. An insertion starts
    // from the last node of its own or an earlier bucket instead of walking the list from the
    // front: the generator queues track after track, each from the start of the window, into
    // a list that may hold two bars of events already.
    static constexpr int kBucketShift = 4;
    static constexpr int kBuckets = 4096;
    static constexpr int kBucketScan = 256; // earlier buckets looked at before walking from the front

    static int64_t BucketOf (int64_t tick) { return tick >> kBucketShift; }
    TSeqEvent* StartFor (int64_t tick);

    // The tables have no initialisers: a queue is only ever static or value-initialised, both
    // of which zero it, and an initialiser would make the static queue's constructor write
    // all of its pages at program start.
    int16_t m_count = 0;
    TSeqEvent* m_last[kBuckets];
    TSeqEvent m_pool[SEQ_QUEUE_NODES];
    TSeqEvent m_free;
    TSeqEvent m_list;
    TSeqEvent* m_cursor = &m_list;
};
