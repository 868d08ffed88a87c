#pragma once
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

// The controller keyboard's transport: 0 none, 1 stop, 2 play, 4 next bar, 5 previous bar,
// 6 record; MIDI Machine Control command bytes are stored as they come. Written by the input
// path, read and reset by the transport's timer.
extern int32_t gTransportRequest;
extern int32_t gCtrlNumber, gCtrlValue; // last mapped control of the controller keyboard (0 none)
extern bool gCtrlShift, gCtrlHold;
// Note-offs follow the target of the last thru note-on, so a changed thru channel does not
// leave a note hanging; every other thru message takes the current settings.
extern TThruTarget gThruNoteTarget, gThruTarget;
// Input device name that marks the controller keyboard.
extern const char* const kControllerKeyboardName;
