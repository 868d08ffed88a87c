#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>
#include "app/CBuffer.h"
#include "audio/TSoundMapEntry.h"

struct TPlayback;

// The sound-map queries of the playback devices (device id, library index of the map).
// No sound-map documents are read: a library knows only the instruments handed to it with
// SetInstruments; the General MIDI outputs (devices 0 and 1) name their programs and drum kits
// as General MIDI does; every other query answers "no such map" (false, an empty result,
// outputs left unchanged).
class CSoundMaps
{
public:
    // Does nothing; called at quit.
    static void Shutdown();
    // Reads the instrument definition documents that apply to the devices and plug-ins
    // present: at start-up and after the MIDI set-up or the known plug-ins changed. No
    // document reader exists yet, so the lists handed over with SetInstruments stay as they are.
    void LoadInstrumentDefinitions();

    // Controller names: 76-byte entries (64-byte name, int16 controller, separator byte, padding);
    // by number: 128 entries.
    static constexpr int kControllerEntry = 76;
    bool GetControllers (int device, int library, const char* instrument, const uint8_t patchKey[16],
                         CBuffer& result, bool byNumber, bool useInstrument);
    // Key switches: 70-byte entries, 64-byte name then the int16 note number.
    static constexpr int kKeySwitchEntry = 70;
    bool GetKeySwitches (int device, int library, const char* instrument, const uint8_t patchKey[16], CBuffer& result);
    bool GetBank (int device, int library, int n, int& patchWord, juce::String& name);
    // Name and number text of a program (channel 9: the drum kits); true when the map names
    // its programs.
    bool GetPatchName (int device, int library, int channel, int bankWord, int program, juce::String& name,
                       juce::String& number);
    // Programs the map lists in a bank (0 when it names none).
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

    // Lookups keyed by an instrument of a library (device, library, voice name, sound id).
    // Without documents they answer as a library without maps: volume on the device's
    // controller, values unmapped, no switches, entries or banks; the General MIDI outputs
    // name the drums of their kits ("Drum Set", "Percussion" and the kit names).
    int GetVolumeController (int device, int library, const juce::String& instrument, const int16_t soundId[8]) const;
    int MapControllerValue (int device, int library, int value) const;
    // Fills out from the library's switch of that name ("pizz" and "pizzicato" are one).
    bool FindArticulation (int device, int library, const juce::String& instrument, const int16_t soundId[8],
                           const juce::String& articulation, TPlayback* out) const;
    // which 0 pedal controller, 1 down value, 2 up value.
    int GetDeviceSetting (int device, int library, const juce::String& instrument, const int16_t soundId[8], int which) const;
    int GetSustainController (int device, int library, const juce::String& instrument, const int16_t soundId[8]) const;
    bool GetSoundMapFlag (int device, int library, const juce::String& instrument, const int16_t soundId[8]) const;
    bool GetNoteNames (int device, int library, const juce::String& instrument, const int16_t soundId[8],
                       std::vector<TNoteName>& list) const;
    // Instrument index of a library, or the one named name (its "name" field).
    bool FindInstrument (int device, int library, const juce::String& name, TSoundMapEntry* out) const;
    bool GetInstrument (int device, int library, int index, TSoundMapEntry* out, bool bMenuOnly) const;
    // The instruments of one library, as a sound-map document lists them (replaces the list).
    void SetInstruments (int device, int library, std::vector<TSoundMapEntry> list);
    // Names library `library` of a device as its document does; a device counts the libraries
    // up to its highest named one (unnamed lists stay uncounted).
    void SetLibraryName (int device, int library, const juce::String& name);
    // Number of banks of a library.
    int HasBanks (int device, int library) const;
    // The library names its programs: the GM Players always do.
    bool UsesPatchNames (int device, int library) const;

private:
    struct TLibrary
    {
        int device;
        int library;
        std::vector<TSoundMapEntry> instruments;
        juce::String name;
    };
    TLibrary& GetLibraryList (int device, int library);
    const TLibrary* FindLibraryList (int device, int library) const;
    std::vector<TLibrary> m_libraries;
};

extern CSoundMaps gSoundMaps;
