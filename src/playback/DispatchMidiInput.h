#pragma once
#include <atomic>
#include <cstdint>
#include <juce_audio_devices/juce_audio_devices.h>

// Where a MIDI input message came from: the name of the input device. The hub receives a
// pointer to one as its source, or null for the on-screen keyboard.
struct TMidiSource
{
    juce::String name;
};

// Every received MIDI message enters here: from the MIDI thread for an input device (source
// set), or from the message thread for the on-screen keyboard (source null). Marks the input
// that was active and hands a copy to gCurMidi->HandleIncomingMessage.
void DispatchMidiInput (juce::MidiInput* source, const juce::MidiMessage& message);
// The same for a source known by its device name (sourceName null: the on-screen keyboard).
void DispatchMidiInput (const TMidiSource* source, const juce::MidiMessage& message);

// Where thru messages go: device id (-1 none), channel 0-15, port, and the transposition in
// semitones of note messages.
struct TThruTarget
{
    int32_t device = -1;
    int32_t channel = 0;
    int32_t transpose = 0;
    int32_t port = 0;
};

// The remote control by the controller keyboard, written by the MIDI input thread and taken by
// the transport's timer: the pending action (the controller number of the control, 0 none) and
// its value (0-127 for faders and knobs, 0 for buttons); the value is stored before the action.
// The shift button (controller 108) and the mute/solo switch (controller 29) are held states.
// Its transport buttons and MIDI Machine Control go to PostTransportRequest.
extern std::atomic<int32_t> gRemoteAction, gRemoteValue;
extern std::atomic<bool> gRemoteShift, gRemoteMuteMode;
// Note-offs follow the target of the last thru note-on, so a changed thru channel does not
// leave a note hanging; every other thru message takes the current settings.
extern TThruTarget gThruNoteTarget, gThruTarget;
// Input device name that marks the controller keyboard.
extern const char* const kControllerKeyboardName;
