#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/CHeapReserve.h"

namespace
{
long MinorFaultsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

constexpr size_t kPage = 4096;
} // namespace

// The room is faulted in on the reserve's thread: small blocks that fill it take (almost) no
// page faults on the thread that allocates them, where fresh memory takes one per page.
TEST (CHeapReserve, TheRoomIsFaultedInAhead)
{
    constexpr size_t kBytes = (size_t) 8 * 1024 * 1024;
    size_t reserved = 0;
    {
        const CHeapReserve reserve (kBytes);
        reserved = reserve.GetReserved();
    }
    if (reserved == 0)
        GTEST_SKIP() << "not glibc's heap (a sanitizer's allocator)";
    EXPECT_GE (reserved, kBytes - 2 * kPage);
    const size_t fill = reserved / 2;
    const long pages = (long) (fill / kPage);

    // fresh memory: one fault per page touched
    auto* fresh = static_cast<char*> (mmap (nullptr, fill, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (fresh, MAP_FAILED);
    long before = MinorFaultsOfThisThread();
    std::memset (fresh, 1, fill);
    EXPECT_GE (MinorFaultsOfThisThread() - before, pages / 2);
    munmap (fresh, fill);

    std::vector<void*> blocks;
    blocks.reserve (fill / 1000 + 1);
    before = MinorFaultsOfThisThread();
    for (size_t total = 0; total < fill; total += 1000)
    {
        blocks.push_back (std::malloc (1000));
        std::memset (blocks.back(), 1, 1000);
    }
    const long faults = MinorFaultsOfThisThread() - before;
    for (auto* b : blocks)
        std::free (b);
    EXPECT_LT (faults, pages / 10);
}
