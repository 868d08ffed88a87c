#pragma once
#include <cstddef>
#include <thread>

// Room at the top of the heap for what the program allocates next, faulted in on a thread of
// its own. Memory is backed only when first touched, a page fault per page; taken one at a time,
// as allocations reach them, such faults cost many times what faulting the same pages in one run
// does. glibc's heap only: under another allocator (the sanitizers') nothing is reserved.
class CHeapReserve
{
public:
    // Grows the heap by about `bytes` of free room and starts faulting it in. From then on the
    // allocator keeps up to twice that free at the heap's top, as it does once a block that
    // large has been freed. Message thread.
    explicit CHeapReserve (size_t bytes);
    // Waits for the thread.
    ~CHeapReserve();

    // The bytes being faulted in: 0 when the heap could not be grown this way.
    size_t GetReserved() const { return m_reserved; }

private:
    size_t m_reserved = 0;
    std::thread m_thread;
};
