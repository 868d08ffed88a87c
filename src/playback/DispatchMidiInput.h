#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

// Every MIDI message that reaches the program: from an input device (source is the input, on
// the MIDI input thread) or from the on-screen keyboard (source null, message thread).
void DispatchMidiInput (juce::MidiInput* source, const juce::MidiMessage& message);
