#pragma once
#include <cstdint>
#include <vector>
#include <juce_core/juce_core.h>

// One MIDI input or output as the engine remembers it: present ones in the system's order,
// then those remembered from the settings but not on this machine now.
struct TMidiDevice
{
    uint8_t enabled = 0; // inputs: opened for input; outputs: offered in the output menus
    uint8_t present = 0; // the device exists on this machine now
    juce::String name;     // the system's name (outputs: the engine's output name list entry)
    juce::String userName; // given by the user; "General MIDI" for the GM Players by default
};

using TMidiDeviceList = std::vector<TMidiDevice>;

// One record's "enabled" (1 or 0), "name" and "userName" (present also when empty) into a
// "Device" element; the present flag is not stored.
void WriteMidiDevice (const TMidiDevice& device, juce::XmlElement& element);

// The engine's lists; message thread.
extern TMidiDeviceList gMidiInputList;
extern TMidiDeviceList gMidiOutputList;
