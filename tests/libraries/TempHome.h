#pragma once
#include <gtest/gtest.h>
#include "../support/TempHomeFolder.h"

// Writes a test file, making its folder first.
inline void WriteTestFile (const juce::File& f, const juce::String& text)
{
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE (f.replaceWithText (text));
}
