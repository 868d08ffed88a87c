// The engine's side of user presets: the patch file and plug-in states.
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include "audio/CPluginInstance.h"
#include <limits>
#include "app/SafeXml.h"

// Adds one Patch element to the file's root and writes the whole document back, so patches already
// in it stay. False means that nothing was written or that the writing failed.
bool CAudioEngine::SavePatch (const juce::File& file, int deviceId, int node, const juce::String& library,
                            const juce::XmlElement* extra)
{
    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile())
    {
        // a file that is there but unreadable is not written over
        root = ParseXmlFileSafely (file);
        if (root == nullptr)
            return false;
    }
    else
        root = std::make_unique<juce::XmlElement> ("Patches");
    juce::String device;
    // A plug-in is named after its node, and without a name the save stops before the file is
    // touched. Lower ids are looked up in the device list.
    if (deviceId >= 2000)
    {
        device = HasNodeProcessor (node) ? GetPluginName (node, false) : juce::String();
        if (device.isEmpty())
            return false;
    }
    else
        device = gDevices.GetDeviceName (deviceId, false);
    auto* patch = root->createNewChildElement ("Patch");
    auto* info = patch->createNewChildElement ("Info");
    info->setAttribute ("name", file.getFileNameWithoutExtension());
    info->setAttribute ("device", device);
    info->setAttribute ("library", library);
    // The parent element deletes its children, so it gets a copy and the caller keeps its own.
    if (extra != nullptr)
        patch->addChildElement (new juce::XmlElement (*extra));
    // Without a node the patch is still saved, just with no State element.
    if (juce::AudioProcessor* processor = node >= 0 ? GetNodeProcessor (node) : nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        patch->createNewChildElement ("State")->addTextElement (state.toBase64Encoding());
    }
    return root->writeTo (file, {}); // UTF-8, lines wrapped at 60
}

// False only for a null state or node -1. A node without a processor, or text that does not
// decode, changes nothing and still gives true.
bool CAudioEngine::ApplyNodeState (const juce::XmlElement* state, int node)
{
    if (state == nullptr || node == -1)
        return false;
    juce::AudioProcessor* processor = node >= 0 ? GetNodeProcessor (node) : nullptr;
    juce::MemoryBlock data;
    if (processor == nullptr || ! CPluginInstance::DecodeStateText (state->getAllSubText(), data))
        return true;
    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}
