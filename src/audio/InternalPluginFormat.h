#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The program's own plug-in format "Internal": the built-in nodes of a score graph (audio and
// MIDI end points, bus output and send processors, reverb, equalizer, GM Player) described
// like hosted plug-ins and made again from a description's name alone (exact comparison).
// It never scans files.
class InternalPluginFormat : public juce::AudioPluginFormat
{
public:
    InternalPluginFormat();

    juce::String getName() const override { return "Internal"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    // Its types have no files: every description of this format is looked up by name.
    bool fileMightContainThisPluginType (const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override { return fileOrIdentifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    // A new instance of the type named description.name, owned by the caller; null for an
    // unknown name.
    std::unique_ptr<juce::AudioPluginInstance> CreateByName (const juce::String& name) const;
    // The stored description of each type, in the order the names are compared.
    const juce::Array<juce::PluginDescription>& GetDescriptions() const { return m_descriptions; }

protected:
    void createPluginInstance (const juce::PluginDescription& description, double sampleRate, int blockSize,
                               PluginCreationCallback callback) override;

private:
    juce::Array<juce::PluginDescription> m_descriptions;
};
