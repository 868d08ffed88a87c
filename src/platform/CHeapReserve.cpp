#include "platform/CHeapReserve.h"
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace
{
// Keeps the first block from being optimised away with its free.
void* volatile sFirstBlock = nullptr;
} // namespace

CHeapReserve::CHeapReserve (size_t bytes)
{
    // A block that large comes from a mapping of its own; freeing it raises the allocator's
    // mapping threshold to its size (and the free room the heap keeps to twice that). Asked for
    // again, it comes from the heap's top; freed, it stays there as room.
    sFirstBlock = std::malloc (bytes);
    std::free (sFirstBlock);
    sFirstBlock = nullptr;
    auto* block = static_cast<char*> (std::malloc (bytes));
    const auto* top = static_cast<const char*> (::sbrk (0));
    const bool onHeap = block != nullptr && block + bytes <= top && top - block < (std::ptrdiff_t) (2 * bytes);
    const auto page = (uintptr_t) ::sysconf (_SC_PAGESIZE);
    const uintptr_t from = ((uintptr_t) block + page - 1) & ~(page - 1);
    const uintptr_t to = ((uintptr_t) block + bytes) & ~(page - 1);
    std::free (block);
    if (! onHeap || ::sbrk (0) != top || to <= from)
        return;
    try
    {
        // a kernel without the call, or room given back meanwhile, only leaves the pages to
        // be faulted in one at a time as before
        m_thread = std::thread ([from, to] { ::madvise ((void*) from, to - from, MADV_POPULATE_WRITE); });
        m_reserved = to - from;
    }
    catch (const std::system_error&)
    {
    }
}

CHeapReserve::~CHeapReserve()
{
    if (m_thread.joinable())
        m_thread.join();
}
