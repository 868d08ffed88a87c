// The program, as a standalone app, has JUCE swallow X protocol errors; a test, fuzz or measuring
// process is not one, so Xlib's default handler would end the whole run on a harmless race (a query
// about a window the server has just destroyed, a property set before its atom exists).
#pragma once
#include <dlfcn.h>

inline int IgnoreXError (void*, void*) { return 0; }

inline void ToleranceForXErrors()
{
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<void* (*) (int (*) (void*, void*))> (dlsym (x11, "XSetErrorHandler")))
            setHandler (IgnoreXError);
}
