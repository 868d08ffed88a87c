#include "audio/CDevices.h"
#include <juce_audio_devices/juce_audio_devices.h>

CDevices gDevices;

void CDevices::Init() {}

int CDevices::FindMidiOutput (const juce::String& name) const
{
    if (name.isEmpty())
        return -1;
    const auto outputs = juce::MidiOutput::getAvailableDevices();
    for (int i = 0; i < outputs.size(); ++i)
        if (outputs[i].name == name)
            return i;
    return -1;
}
