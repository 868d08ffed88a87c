#include "playback/TSeqQueue.h"
#include <juce_core/juce_core.h>
#include "playback/CMidi.h"

void TSeqQueue::Reset()
{
    CHubLock lock;
    for (int i = 0; i < SEQ_QUEUE_NODES - 1; ++i)
        m_pool[i].next = &m_pool[i + 1];
    m_pool[SEQ_QUEUE_NODES - 1].next = nullptr;
    m_free.next = &m_pool[0];
    m_list.next = nullptr;
    m_cursor = &m_list;
    m_hint = nullptr;
    ++m_removals;
    __atomic_store_n (&m_count, (int16_t) 0, __ATOMIC_RELAXED);
}

TSeqEvent* TSeqQueue::Insert (const TSeqEvent& event)
{
    // Only this thread takes nodes, so the free head read here stays ours; filling happens
    // before the lock, linking under it.
    TSeqEvent* node;
    {
        CHubLock lock;
        node = m_free.next;
        if (node == nullptr)
            return nullptr;
        m_free.next = node->next;
    }
    *node = event;
    node->next = nullptr;
    CHubLock lock;
    TSeqEvent* at = &m_list;
    if (m_hint != nullptr && m_hintStamp == m_removals && m_hint->tick <= event.tick)
        at = m_hint;
    while (at->next != nullptr && at->next->tick <= event.tick)
        at = at->next;
    node->next = at->next;
    at->next = node;
    m_hint = node;
    m_hintStamp = m_removals;
    __atomic_store_n (&m_count, (int16_t) (m_count + 1), __ATOMIC_RELAXED);
    return node;
}

void TSeqQueue::RemoveNext()
{
    TSeqEvent* node = m_cursor->next;
    if (node == nullptr)
        return;
    m_cursor->next = node->next;
    ++m_removals;
    node->next = m_free.next;
    m_free.next = node;
    __atomic_store_n (&m_count, (int16_t) (m_count - 1), __ATOMIC_RELAXED);
}
