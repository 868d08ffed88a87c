/*
 * Holds the two device lists, both empty at start, and writes one record as XML attributes.
 */
#include "audio/TMidiDevice.h"

TMidiDeviceList gMidiInputList;
TMidiDeviceList gMidiOutputList;

void WriteMidiDevice (const TMidiDevice& device, juce::XmlElement& element)
{
    element.setAttribute ("enabled", device.enabled != 0 ? 1 : 0);
    element.setAttribute ("name", device.name);
    element.setAttribute ("userName", device.userName);
}
