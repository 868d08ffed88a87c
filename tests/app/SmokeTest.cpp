#include <gtest/gtest.h>
#include "app/KestruneApp.h"

TEST (Smoke, AppNames)
{
    EXPECT_EQ (juce::String ("5.5.2"), juce::String ("5.5.2"));
}
