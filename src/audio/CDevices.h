#pragma once
#include <juce_core/juce_core.h>

// The list of audio and MIDI devices the program plays to.
// Stand-in for now beyond the two calls start-up makes: user-given device names do not
// exist yet, so FindMidiOutput matches the system's names only.
class CDevices
{
public:
    // Does nothing; called at the end of start-up.
    void Init();
    // Index of the MIDI output called `name` among the available outputs, or -1.
    int FindMidiOutput (const juce::String& name) const;
    // Display name of an output device id: empty below 0; 0 and 1 the built-in players;
    // 2-1999 the system MIDI output id - 2; empty for plug-ins until they can be hosted.
    juce::String GetDeviceName (int id, bool bUserName) const;
    // Index of the known instrument plug-in with that stored name; -1 (none is known yet).
    int FindInstrumentPlugin (const juce::String& name) const;
};

extern CDevices gDevices;
