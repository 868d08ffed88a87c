#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

// Hands every message of an enabled MIDI input to the program's input dispatcher, on the
// framework's MIDI input thread.
class CMidiInputCallback : public juce::MidiInputCallback
{
public:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
};

extern CMidiInputCallback gMidiInputCallback; // registered by the engine for every enabled input
