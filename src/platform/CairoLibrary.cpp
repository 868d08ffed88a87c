#include "platform/CairoLibrary.h"
#include <atomic>
#include <mutex>
#include "platform/SharedLibrary.h"

const TCairoLibrary* OpenCairoLibrary()
{
    static std::atomic<const TCairoLibrary*> opened { nullptr };
    if (const TCairoLibrary* library = opened.load (std::memory_order_acquire))
        return library;
    // a caller that comes while another thread opens it waits for that one
    static std::mutex opening;
    const std::lock_guard<std::mutex> lock (opening);
    static TCairoLibrary library;
#define KESTRUNE_CAIRO_SYMBOL(f) LibrarySymbol (library.f, #f),
    if (opened.load (std::memory_order_relaxed) == nullptr
        && OpenSharedLibrary ({ "libcairo.so.2", "libcairo.so" }, { KESTRUNE_CAIRO_FUNCTIONS (KESTRUNE_CAIRO_SYMBOL) }))
        opened.store (&library, std::memory_order_release);
#undef KESTRUNE_CAIRO_SYMBOL
    return opened.load (std::memory_order_relaxed);
}
