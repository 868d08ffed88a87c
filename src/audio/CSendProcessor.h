#pragma once
#include "audio/COutputProcessor.h"

// A bus's send to one effect bus: an output processor under another name. Parameter 0 is the
// send level.
class CSendProcessor : public COutputProcessor
{
public:
    const juce::String getName() const override { return "Send"; }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    static juce::PluginDescription Describe() { return COutputProcessor::Describe ("Send Processor"); }
};
