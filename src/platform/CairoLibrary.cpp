/*
 * Fills one shared table of cairo function pointers by symbol name, offering the versioned library
 * name ahead of the plain one.
 */
#include "platform/CairoLibrary.h"
#include "platform/SharedLibrary.h"

const TCairoLibrary* OpenCairoLibrary()
{
    static TLibraryOnce<TCairoLibrary> once;
    return once.Get ([] (TCairoLibrary& library) {
#define KESTRUNE_CAIRO_SYMBOL(f) LibrarySymbol (library.f, #f),
        return OpenSharedLibrary ({ "libcairo.so.2", "libcairo.so" }, { KESTRUNE_CAIRO_FUNCTIONS (KESTRUNE_CAIRO_SYMBOL) });
#undef KESTRUNE_CAIRO_SYMBOL
    });
}
