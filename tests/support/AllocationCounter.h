// Counts the global operator new calls of the current thread while a scope is open, so a test
// can check that a real-time path allocates nothing. Under AddressSanitizer the sanitizer's own
// operator new stays in place and nothing is counted (Available() is false).
#pragma once
#include <cstdint>

class TAllocationCount
{
public:
    TAllocationCount();
    ~TAllocationCount();
    TAllocationCount (const TAllocationCount&) = delete;
    TAllocationCount& operator= (const TAllocationCount&) = delete;

    int64_t Count() const; // allocations on this thread since the scope opened
    static bool Available();

private:
    int64_t m_start;
    bool m_wasCounting;
};
