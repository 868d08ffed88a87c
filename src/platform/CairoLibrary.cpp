#include "platform/CairoLibrary.h"
#include "platform/SharedLibrary.h"

const TCairoLibrary* OpenCairoLibrary()
{
    static TCairoLibrary library;
    static bool opened = false;
#define KESTRUNE_CAIRO_SYMBOL(f) LibrarySymbol (library.f, #f),
    if (! opened)
        opened = OpenSharedLibrary ({ "libcairo.so.2", "libcairo.so" }, { KESTRUNE_CAIRO_FUNCTIONS (KESTRUNE_CAIRO_SYMBOL) });
#undef KESTRUNE_CAIRO_SYMBOL
    return opened ? &library : nullptr;
}
