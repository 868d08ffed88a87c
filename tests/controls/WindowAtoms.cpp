// A bare X server (Xvfb without a window manager) lacks the window-manager atoms, and JUCE
// then reads and sets properties named by atom 0 when it makes a window, which kills the process.
// Interning the atoms before JUCE opens its display, on a connection kept open for the
// whole run, lets the tests put dialogs and windows on the desktop.
#include <dlfcn.h>
#include <initializer_list>

namespace
{
struct TWindowAtoms
{
    TWindowAtoms()
    {
        void* lib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (lib == nullptr)
            return;
        using OpenFn = void* (*) (const char*);
        using InternFn = unsigned long (*) (void*, const char*, int);
        auto open = (OpenFn) dlsym (lib, "XOpenDisplay");
        auto intern = (InternFn) dlsym (lib, "XInternAtom");
        if (open == nullptr || intern == nullptr)
            return;
        void* display = open (nullptr);
        if (display == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
                                  "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS" })
            intern (display, name, 0);
        // The connection stays open: the server forgets atoms when its last client leaves.
    }
};
const TWindowAtoms gWindowAtoms;
} // namespace
