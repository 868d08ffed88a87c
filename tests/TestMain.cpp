// Test entry: a JUCE message manager exists for every test; GUI tests run under Xvfb.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
// The program, as a standalone app, has JUCE swallow X protocol errors; a test process is
// not one, so Xlib's default handler would end the whole run on a harmless race (a query
// about a window the server has just destroyed). Tests get the same tolerance.
int IgnoreXError (void*, void*) { return 0; }

void ToleranceForXErrors()
{
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<void* (*) (int (*) (void*, void*))> (dlsym (x11, "XSetErrorHandler")))
            setHandler (IgnoreXError);
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ToleranceForXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
