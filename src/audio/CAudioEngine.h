#pragma once
#include <array>
#include <memory>
#include <juce_audio_basics/juce_audio_basics.h>
#include "audio/CMidiOutputSink.h"

// The audio engine: devices, MIDI outputs, plug-in formats and one audio graph per score.
// Stand-in for now beyond the MIDI outputs: construction opens the system's MIDI outputs and
// nothing else. The dialogs and MIDI messages the Audio/MIDI and Options menus ask for come
// with the engine's own work: they return at once.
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

    static constexpr int kNumMidiSlots = 256;
    // Delivers one message by device id: 2-1999 go at once to the output in slot id + 2
    // (dropped when the slot is empty or beyond the table). Built-in players (0, 1) and
    // plug-in nodes (2000 and up) have no graph yet: dropped. Any thread.
    void SendMidiMessage (int deviceId, int part, const juce::MidiMessage& message);
    // Puts a sink into a slot (null empties it); message thread, while nothing plays.
    void SetMidiOutput (int slot, std::unique_ptr<CMidiOutputSink> sink);
    // "GM Player 1", "GM Player 2", then every system output that was listed.
    const juce::StringArray& GetOutputNames() const { return m_outputNames; }

private:
    // Opens every listed system output except "GS Wavetable" ones into slots from 4.
    void OpenMidiOutputs();

    std::array<std::unique_ptr<CMidiOutputSink>, kNumMidiSlots> m_midiOutputs;
    juce::StringArray m_outputNames;
};

extern CAudioEngine* gAudioEngine; // created by the application's start-up
