/*
 * Describes the program's built-in graph nodes and makes them again from those descriptions. The
 * constructor collects one description per type, and JUCE later hands one back to
 * createPluginInstance, which passes its name to CreateByName. The name is the only link between
 * the two, so a type needs the same spelling in its description and in the comparison there.
 */
#include "audio/InternalPluginFormat.h"
#include "app/AppGlobals.h"
#include "audio/CGMProcessor.h"
#include "audio/CEQProcessor.h"
#include "audio/CReverbProcessor.h"
#include "audio/CSendProcessor.h"

namespace
{
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

juce::PluginDescription DescribeIO (IO::IODeviceType type)
{
    // A temporary processor fills in its own description, so the name is the one JUCE gives that
    // end point.
    IO io (type);
    juce::PluginDescription d;
    io.fillInPluginDescription (d);
    return d;
}
} // namespace

InternalPluginFormat::InternalPluginFormat()
{
    // The GM Player describes itself without being made: making one reads the whole bank.
    m_descriptions.add (DescribeIO (IO::audioOutputNode), DescribeIO (IO::audioInputNode), DescribeIO (IO::midiInputNode),
                        COutputProcessor::Describe(), CSendProcessor::Describe(),
                        CReverbProcessor::Describe(), CEQProcessor::Describe(),
                        CGMProcessor::Describe());
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginFormat::CreateByName (const juce::String& name) const
{
    if (name == "Audio Output")
        return std::make_unique<IO> (IO::audioOutputNode);
    if (name == "Audio Input")
        return std::make_unique<IO> (IO::audioInputNode);
    if (name == "Midi Input")
        return std::make_unique<IO> (IO::midiInputNode);
    if (name == "Output Processor")
        return std::make_unique<COutputProcessor>();
    if (name == "Send Processor")
        return std::make_unique<CSendProcessor>();
    if (name == "Reverb")
        return std::make_unique<CReverbProcessor>();
    if (name == "Equalizer")
        return std::make_unique<CEQProcessor>();
    if (name == "GM Player")
        return std::make_unique<CGMProcessor> (0);
    // No match is not an error at this level; createPluginInstance turns the null into a message.
    return nullptr;
}

void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& description, double, int,
                                                 PluginCreationCallback callback)
{
    // The callback runs before this returns, with either an instance and an empty error or null
    // and a message.
    auto instance = CreateByName (description.name);
    const juce::String error = instance == nullptr ? "No such internal plug-in: " + description.name : juce::String();
    callback (std::move (instance), error);
}
