#pragma once
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <juce_core/juce_core.h>

// A function of an optional library, looked up by name into a pointer of its own type.
struct TLibrarySymbol
{
    const char* name;
    void** slot;
};

template <typename F>
TLibrarySymbol LibrarySymbol (F& fn, const char* name)
{
    return { name, reinterpret_cast<void**> (&fn) };
}

// Opens the first of names (as dlopen finds them) that loads and defines every symbol, and
// fills the symbols' pointers from it; false, with the pointers untouched, when none does. The
// library stays loaded for the rest of the run. Any thread, one at a time.
bool OpenSharedLibrary (const juce::StringArray& names, std::initializer_list<TLibrarySymbol> symbols);

// A library's table of functions, opened once on first use: Get gives the table once `open`
// (which fills it and says whether it could) has succeeded, else null, and tries again at the
// next call. Any thread; a call while another thread opens it waits for that one.
template <typename T>
class TLibraryOnce
{
public:
    template <typename F>
    const T* Get (F&& open)
    {
        if (const T* library = m_opened.load (std::memory_order_acquire))
            return library;
        const std::lock_guard<std::mutex> lock (m_opening);
        if (m_opened.load (std::memory_order_relaxed) == nullptr && open (m_library))
            m_opened.store (&m_library, std::memory_order_release);
        return m_opened.load (std::memory_order_relaxed);
    }

private:
    T m_library {};
    std::atomic<const T*> m_opened { nullptr };
    std::mutex m_opening;
};
