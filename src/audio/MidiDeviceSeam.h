#pragma once
// The MIDI devices of the system (the framework's ALSA sequencer on Linux): the lists the
// engine, the MIDI settings and the input dispatch read, and the opening of an output. Tests
// put scripted devices in their place: a machine without a sequencer has none.
#include <functional>
#include <memory>
#include <juce_audio_devices/juce_audio_devices.h>
#include "audio/CMidiOutputSink.h"

struct TMidiDeviceSeam
{
    std::function<juce::Array<juce::MidiDeviceInfo>()> inputs, outputs;
    std::function<std::unique_ptr<CMidiOutputSink> (const juce::MidiDeviceInfo&)> openOutput;
};

// Empty members answer from the system again.
void SetMidiDeviceSeam (TMidiDeviceSeam seam);
juce::Array<juce::MidiDeviceInfo> GetMidiInputDevices();
juce::Array<juce::MidiDeviceInfo> GetMidiOutputDevices();
// Null when the output does not open.
std::unique_ptr<CMidiOutputSink> OpenMidiOutputDevice (const juce::MidiDeviceInfo& info);
