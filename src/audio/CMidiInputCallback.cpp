/*
 * Forwards each incoming MIDI message unchanged, with its source input, to DispatchMidiInput.
 */
#include "audio/CMidiInputCallback.h"
#include "playback/DispatchMidiInput.h"

CMidiInputCallback gMidiInputCallback;

void CMidiInputCallback::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    DispatchMidiInput (source, message);
}
