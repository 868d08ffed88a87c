// Test entry: a JUCE message manager exists for every test; GUI tests run under Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>
#include <juce_events/juce_events.h>
#include "TestPaths.h"
#include "app/TPreferences.h"
#include "support/OwnDisplay.h"
#include "support/XErrorTolerance.h"

int main (int argc, char** argv)
{
    TOwnDisplay display;
    if (TakeOwnDisplayArgument (argc, argv) && ! display.Start())
        return 1;
    ::testing::InitGoogleTest (&argc, argv);
    ToleranceForXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    // The support folder keeps the font list's cache: a test that sets no home of its own keeps
    // it here, not in the real home.
    juce::File home;
    if (std::getenv ("KESTRUNE_HOME") == nullptr)
    {
        home = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("home").getNonexistentChildFile (
            "run-" + juce::String ((int) getpid()), {}, false);
        home.createDirectory();
        ::setenv ("KESTRUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    const int result = RUN_ALL_TESTS();
    if (home != juce::File())
        home.deleteRecursively();
    gToolPanelXml.reset(); // a tool panel stores its layout there for the preferences
    return result;
}
