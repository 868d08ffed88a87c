/*
 * Describes a send through the static Describe(), so both descriptions agree.
 */
#include "audio/CSendProcessor.h"

void CSendProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = Describe();
}
