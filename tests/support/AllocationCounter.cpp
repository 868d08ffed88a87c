/*
 * Replaces the global operator new and delete with forms built on malloc, aligned_alloc and free,
 * so that allocations can be counted. Each new form ends in Allocate, which raises a per-thread
 * total while that thread is counting. A TAllocationCount notes the total when it opens and
 * reports the difference, so the total itself is never reset.
 */
#include "support/AllocationCounter.h"
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_COUNT_ALLOCATIONS 0
#else
#define KESTRUNE_COUNT_ALLOCATIONS 1
#endif

namespace
{
thread_local bool tCounting = false;
thread_local int64_t tAllocations = 0;

#if KESTRUNE_COUNT_ALLOCATIONS
void* Allocate (std::size_t n, std::size_t align)
{
    // Counted before the memory is obtained, so a failed request counts too.
    if (tCounting)
        ++tAllocations;
    // malloc (0) may return null, which the throwing forms would take for failure.
    if (n == 0)
        n = 1;
    // aligned_alloc gets a size rounded up to a multiple of the alignment: n = 100 with align = 64
    // gives 163 / 64 * 64 = 128. The unaligned forms pass align 0 and so take malloc.
    void* p = align > alignof (std::max_align_t) ? std::aligned_alloc (align, (n + align - 1) / align * align) : std::malloc (n);
    return p;
}
#endif
}

// The earlier flag is kept so that closing a nested scope leaves the outer one counting.
TAllocationCount::TAllocationCount() : m_start (tAllocations), m_wasCounting (tCounting) { tCounting = true; }
TAllocationCount::~TAllocationCount() { tCounting = m_wasCounting; }
int64_t TAllocationCount::Count() const { return tAllocations - m_start; }
bool TAllocationCount::Available() { return KESTRUNE_COUNT_ALLOCATIONS != 0; }

#if KESTRUNE_COUNT_ALLOCATIONS
// The replaceable global allocation functions, counting; each throwing form throws on failure.
void* operator new (std::size_t n)
{
    if (void* p = Allocate (n, 0))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return Allocate (n, 0); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return Allocate (n, 0); }
void* operator new (std::size_t n, std::align_val_t a)
{
    if (void* p = Allocate (n, (std::size_t) a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate (n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return Allocate (n, (std::size_t) a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
#endif
