#include "playback/DispatchMidiInput.h"

// Input is dropped until the input path (thru, transport keys, the input queue) is built.
void DispatchMidiInput (juce::MidiInput*, const juce::MidiMessage&) {}
