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
};

extern CDevices gDevices;
