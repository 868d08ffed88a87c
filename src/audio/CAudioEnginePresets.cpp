// The engine's side of user presets: the patch file and plug-in states.
#include "audio/CAudioEngine.h"
#include "audio/CDevices.h"
#include <limits>
#include "app/SafeXml.h"

bool CAudioEngine::WritePreset (const juce::File& file, int device, int instrument, const juce::String& library,
                                const juce::XmlElement& track)
{
    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile())
        root = ParseXmlFileSafely (file);
    if (root == nullptr || ! root->hasTagName ("Patches"))
        root = std::make_unique<juce::XmlElement> ("Patches");
    auto* patch = root->createNewChildElement ("Patch");
    auto* info = patch->createNewChildElement ("Info");
    info->setAttribute ("name", file.getFileNameWithoutExtension());
    info->setAttribute ("device", gDevices.GetDeviceName (device, false));
    info->setAttribute ("library", library);
    patch->addChildElement (new juce::XmlElement (track));
    if (juce::AudioProcessor* processor = instrument >= 0 ? GetNodeProcessor (instrument) : nullptr)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        patch->createNewChildElement ("State")->addTextElement (state.toBase64Encoding());
    }
    return root->writeTo (file, {}); // UTF-8
}

bool CAudioEngine::ReadPresetState (int instrument, const juce::XmlElement& state)
{
    juce::AudioProcessor* processor = instrument >= 0 ? GetNodeProcessor (instrument) : nullptr;
    if (processor == nullptr)
        return false;
    juce::MemoryBlock data;
    if (! data.fromBase64Encoding (state.getAllSubText().trim()) || data.getSize() == 0
        || data.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;
    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}
