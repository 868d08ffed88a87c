#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/CBuffer.h"

// The sound-map queries of the playback devices (device id, library index of the map).
// Stand-in for now: the documents are not read yet, so every query answers "no such map"
// (false, an empty result, outputs left unchanged); reading and keeping the documents come
// with the audio engine's own work.
class CSoundMaps
{
public:
    // Does nothing; called at quit.
    static void Shutdown();

    // Controller names: 76-byte entries (64-byte name first); by number: 128 entries.
    bool GetControllers (int device, int library, const char* instrument, const uint8_t patchKey[16],
                         CBuffer& result, bool byNumber, bool useInstrument);
    // Key switches: 70-byte entries, 64-byte name then the int16 note number.
    bool GetKeySwitches (int device, int library, const char* instrument, const uint8_t patchKey[16], CBuffer& result);
    bool GetBank (int device, int library, int n, int& patchWord, juce::String& name);
    bool GetPatchName (int device, int library, int channel, int bankWord, int program, juce::String& name,
                       juce::String& number);
    int CountPatches (int device, int library, int channel, int bankWord);
    // Named numbered entries: 68 bytes (64-byte name, int16 number, int16 value).
    // Sound-map libraries of a device: count, name of library i ("" out of range), index of
    // a name (-1 none).
    int CountLibraries (int device) const;
    // Controller that carries an instrument's volume (7 where no map says otherwise).
    int GetVolumeController (int device, int library) const;
    // Default key switch pitch of an instrument, -1 none.
    int GetDefaultKeySwitch (int device, int library) const;
    juce::String GetLibraryName (int device, int i) const;
    int FindLibrary (int device, const juce::String& name) const;
    bool GetEntryList (int device, int library, const char* instrument, const uint8_t patchKey[16], CBuffer& result);
    // The General MIDI instrument of a program (0-127), the one whose name the track name
    // holds when several share it; fills the eight sound-id word codes and answers the
    // instrument's name, or "" (codes untouched) for a program without one. Until the
    // General MIDI sound map is read this answers from the built-in instrument table.
    juce::String FindGMInstrument (int program, const juce::String& trackName, int16_t soundIdOut[8]) const;
};

extern CSoundMaps gSoundMaps;
