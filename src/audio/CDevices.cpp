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

juce::String CDevices::GetDeviceName (int id, bool) const
{
    if (id < 0 || id >= 2000)
        return {};
    if (id < 2)
        return id == 0 ? "GM Player" : "GM Player 2";
    const auto outputs = juce::MidiOutput::getAvailableDevices();
    return id - 2 < outputs.size() ? outputs[id - 2].name : juce::String();
}

int CDevices::FindInstrumentPlugin (const juce::String&) const { return -1; }
