#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

// Where the audio engine sends the messages of one MIDI output device id: a system MIDI
// output, or a capture that tests install in its slot.
class CMidiOutputSink
{
public:
    virtual ~CMidiOutputSink() = default;
    // Sends at once. May run on the audio thread: no locks, no waiting.
    virtual void Send (int deviceId, int port, const juce::MidiMessage& message) = 0;
};
