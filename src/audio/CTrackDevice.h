#pragma once
#include <juce_core/juce_core.h>
#include "libraries/TSoundMapEntry.h"

class CTrack;

// A track's output device and instrument, its bus in the audio engine and its auditioned
// notes: what reaches the devices, the engine and the MIDI hub for one track. The track
// keeps the settings; this is where they meet the program's audio side. Message thread.
class CTrackDevice
{
public:
    // ---- output device and instrument
    // device -1 none; libraryIndex and channel -1 keep; voice -1 all.
    static void ChangeDevice (CTrack& track, int device, int libraryIndex, int channel, int voice);
    // instrumentIndex -1 finds the instrument by voice 0's name.
    static void SetVoiceInstrument (CTrack& track, int device, int voice, int instrumentIndex, bool bLoad, bool bApply);
    static void ApplyInstrument (CTrack& track, int voice, bool bEntryClefs, TSoundMapEntry entry);
    // The first measure takes the new clef; with a new pitch offset (not on percussion or
    // tablature) every note moves by the difference, its rests and beams placed again.
    static void RepairForInstrument (CTrack& track, int newClef, int oldClef, int newPitch, int oldPitch);

    // ---- user presets
    // Reads one "Patch" into the track. false, with nothing changed, without "Info", without a
    // device name or when no device has that name.
    static bool ReadPatch (CTrack& track, const juce::XmlElement* patch);

    // ---- the engine side: the track's bus in the selected graph (nothing without one)
    static void SetSourceBus (CTrack& track, int pair);
    static void SetInsertEnabled (CTrack& track, int slot, bool on);
    // The plug-in's name (shortened) or the MIDI output's; empty without an engine. A plug-in
    // node without a name is disconnected.
    static juce::String GetDeviceName (const CTrack& track, bool bUserName);
    // The parts of the instrument plug-in and the name of a voice's part; 0 and empty without one.
    static int GetEnginePartCount (const CTrack& track);
    static juce::String GetEnginePartName (const CTrack& track, int voice);
    // The plug-in editor window of voice 0's instrument, opened or brought to front.
    static void ShowInstrumentWindow (CTrack& track);

    // ---- auditioned notes, through the MIDI hub to the track's output device
    // Auditions a note; with bWithOff the note-off follows 200 ms later from a timer (at once
    // for velocity 0). Nothing without a hub.
    static void PlayNote (CTrack& track, int pitch, int velocity, int voice, bool bWithOff);
};
