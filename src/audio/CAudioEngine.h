#pragma once

// The audio engine: devices, MIDI outputs, plug-in formats and one audio graph per score.
// Stand-in for now: constructing it sets up nothing; start-up only needs it to exist. The
// dialogs and MIDI messages the Audio/MIDI and Options menus ask for come with the engine's
// own work: they return at once.
class CAudioEngine
{
public:
    CAudioEngine();
    ~CAudioEngine();

    void ShowAudioSettings() {}
    void ShowMidiSettings() {}
    void ShowPluginManager() {}
    // Controller 122 (127 on, 0 off) on channel 1 of every MIDI output.
    void SendLocalControl (bool on) { (void) on; }
    // Controller 123 on all 16 channels of every MIDI output.
    void SendAllNotesOff() {}
};

extern CAudioEngine* gAudioEngine; // created by the application's start-up
