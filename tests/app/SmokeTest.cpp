#include <gtest/gtest.h>
#include "app/AppGlobals.h"
#include "app/KestruneApp.h"

// The version the program shows and the version it writes into documents ("5.82" for 0x552)
// are one number.
TEST (Smoke, ShownVersionIsTheDocumentVersion)
{
    KestruneApp app;
    EXPECT_EQ (app.getApplicationName(), "Kestrune 5");
    const int v = gProgramVersion;
    EXPECT_EQ (app.getApplicationVersion(), juce::String (v >> 8) + "." + juce::String ((v >> 4) & 15) + "." + juce::String (v & 15));
}
