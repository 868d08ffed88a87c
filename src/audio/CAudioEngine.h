#pragma once

// The audio engine: devices, MIDI outputs, plug-in formats and one audio graph per score.
// Stand-in for now: constructing it sets up nothing; start-up only needs it to exist.
class CAudioEngine
{
public:
    CAudioEngine();
    ~CAudioEngine();
};

extern CAudioEngine* gAudioEngine; // created by the application's start-up
