#pragma once
#include <memory>

// Working storage of a layout pass kept for the next call on the same thread: a respace visits
// every track bar of every measure, and allocating its lists afresh each time was a good part
// of its cost. A call made while the kept storage is in use (a nested call) gets its own.
// T is cleared by the caller; what it held before is of no meaning.
template <typename T>
class TReusedScratch
{
public:
    TReusedScratch()
    {
        if (! Busy())
        {
            Busy() = true;
            m_kept = true;
            m_p = &Kept();
        }
        else
        {
            m_own = std::make_unique<T>();
            m_p = m_own.get();
        }
    }
    ~TReusedScratch()
    {
        if (m_kept)
            Busy() = false;
    }
    TReusedScratch (const TReusedScratch&) = delete;
    TReusedScratch& operator= (const TReusedScratch&) = delete;

    T& operator*() { return *m_p; }
    T* operator->() { return m_p; }

private:
    static T& Kept()
    {
        // made on first use: threads that never lay out keep no room for it
        static thread_local std::unique_ptr<T> kept;
        if (kept == nullptr)
            kept = std::make_unique<T>();
        return *kept;
    }
    static bool& Busy()
    {
        static thread_local bool busy = false;
        return busy;
    }
    T* m_p = nullptr;
    std::unique_ptr<T> m_own;
    bool m_kept = false;
};
