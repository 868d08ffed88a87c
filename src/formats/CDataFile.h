#pragma once
#include <juce_core/juce_core.h>

// The plain file stream the PC version-2 score reader reads through.
class CDataFile : public juce::FileInputStream
{
public:
    explicit CDataFile (const juce::File& file) : juce::FileInputStream (file) {}
    ~CDataFile() override = default;
};
