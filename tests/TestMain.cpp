// Test entry: a JUCE message manager exists for every test; GUI tests run under Xvfb.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include "app/TPreferences.h"
#include "support/XErrorTolerance.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ToleranceForXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    gToolPanelXml.reset(); // a tool panel stores its layout there for the preferences
    return result;
}
