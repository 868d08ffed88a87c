#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>
#include "app/CBuffer.h"
#include "libraries/TSoundMapEntry.h"

struct TPlayback;
struct TSoundMap;
struct TMenuCursor;
struct TKeySwitchList;
struct TControllerList;
struct TNoteNameList;

// Adds to values[j] the sum of the lower-cased characters of the j-th "."-separated component
// of text (blanks and "-" not counted); at most 8 components. The caller zeroes values first.
void ParseNoteValues (const juce::String& text, int16_t values[8]);

// The instrument definition documents ("Sound Maps" in the support folder) of the devices
// present, read into gSoundMapTable, and the queries on them by device id and library index
// (a position in the device's library list). The two GM Players answer from the "General MIDI"
// document; while none is loaded they name programs, kits and drums as General MIDI does.
// Queries answer empty, null, false, -1 or 0 instead of failing. Message thread.
class CSoundMaps
{
public:
    CSoundMaps();
    // Does nothing; called at quit.
    static void Shutdown();
    static void FreeTable();
    // At the first start (no "Sound Maps" folder yet) the shipped documents are copied from
    // the program's resources into the support folder.
    static void InstallShippedDocuments();
    // Empties the table and reads every "*.xml" under the "Sound Maps" folder (recursively)
    // whose device is "General MIDI", a known instrument plug-in or an output's user name.
    void LoadInstrumentDefinitions();
    // Fills map from a document's whole text (NUL-terminated).
    void ParseDeviceDocument (const CBuffer& text, TMenuCursor& cursor, TSoundMap& map);
    // The attributes of a Menu, SubMenu, Section, Group, Range or Instrument tag.
    // middleC: the document's octave name of middle C (0 C3, 1 C4, 2 C5) for its note names.
    void ParseInstrumentAttrs (TSoundMapEntry& entry, const char* tag, TSoundMap& map, int middleC);
    // Level's list names: the innermost named ones of the levels above.
    void InheritListNames (int level);

    // ---- libraries
    // The device's libraries in order; true when the General MIDI library was put in front.
    bool GetLibraries (int id, std::vector<TSoundMap*>& list) const;
    int CountLibraries (int id) const;
    juce::String GetLibraryName (int id, int n) const;
    int FindLibrary (int id, const juce::String& name) const;
    // Library n of the device; past its libraries the n-th "General MIDI" record; null none.
    TSoundMap* GetMap (int id, int n) const;
    static bool IsViennaEnsemblePro (const juce::String& name);

    // ---- instruments
    // The first instrument of that name, or a later one with the exact sound id.
    static TSoundMapEntry* FindInstrumentEntry (TSoundMap* map, const juce::String& name, const int16_t soundId[8]);
    bool GetInstrument (int id, int lib, int n, TSoundMapEntry* out, bool preferredOnly) const;
    bool FindInstrument (int id, int lib, const juce::String& name, TSoundMapEntry* out) const;
    TSoundMapEntry* GetInstrumentAt (int id, int lib, int n) const;
    // Index of the best instrument for a sound id (then by program); -1.
    int FindInstrumentBySoundId (int id, int lib, int program, const int16_t soundId[8], bool preferPreferred) const;
    // The General MIDI instrument of a program (0-127), the one whose name the track name
    // holds when several share it; fills the eight sound-id values and answers the
    // instrument's name, or "" (values untouched) for a program without one.
    juce::String FindGMInstrument (int program, const juce::String& trackName, int16_t soundIdOut[8]) const;
    bool UsesPatchNames (int id, int lib) const;
    // An ARIA Player program name of older documents in today's naming; other libraries' names
    // stay as they are.
    void RenameAriaProgram (int id, int lib, juce::String& name) const;

    // ---- switches, controllers, note names
    bool GetKeySwitches (int id, int lib, const char* instrument, const int16_t soundId[8], TKeySwitchList* out) const;
    // byNumber: 128 slots, slot = controller number; withLibrary: the library-wide names too.
    bool GetControllers (int id, int lib, const char* instrument, const int16_t soundId[8], TControllerList* out,
                         bool byNumber, bool withLibrary) const;
    // Controller for volume; -1: volume is not sent as a controller.
    int GetVolumeController (int id, int lib, const juce::String& instrument, const int16_t soundId[8]) const;
    int GetVolumeController (int id, int lib) const;
    int MapControllerValue (int id, int lib, int value) const;
    bool GetNoteNames (int id, int lib, const juce::String& instrument, const int16_t soundId[8],
                       std::vector<TNoteName>& list) const;
    // How the articulation is switched on the instrument, in the track's convention.
    bool FindArticulation (int id, int lib, const juce::String& instrument, const int16_t soundId[8],
                           const juce::String& articulation, TPlayback* out) const;
    // Named numbered entries: no document gives any; always empty and false.
    bool GetAuxList (int id, int lib, const char* instrument, const int16_t soundId[8], CBuffer& out) const;
    // Default key switch pitch of a library's instruments, -1 none.
    int GetDefaultKeySwitch (int id, int lib) const;

    // ---- menus, banks and patches
    int CountMenus (int id, int lib) const;
    juce::String GetMenuName (int id, int lib, int n) const;
    int CountSubMenus (int id, int lib, int m) const;
    juce::String GetSubMenuName (int id, int lib, int m, int n) const;
    int CountSections (int id, int lib, int m, int s) const;
    juce::String GetSectionName (int id, int lib, int m, int s, int n) const;
    int CountGroups (int id, int lib, int m, int s, int c) const;
    juce::String GetGroupName (int id, int lib, int m, int s, int c, int n) const;
    int CountMenuInstruments (int id, int lib, int m, int s, int c, int g) const;
    int GetMenuInstrumentIndex (int id, int lib, int m, int s, int c, int g, int n) const;
    juce::String GetMenuInstrumentName (int id, int lib, int m, int s, int c, int g, int n) const;
    juce::String GetMenuInstrumentBreak (int id, int lib, int m, int s, int c, int g, int n) const;
    // Banks the bank popup offers.
    int HasBanks (int id, int lib) const;
    bool GetBank (int id, int lib, int n, int& bankWord, juce::String& name) const;
    int CountPatches (int id, int lib, int channel, int bankWord) const;
    bool GetPatchName (int id, int lib, int channel, int bankWord, int program, juce::String& name,
                       juce::String& number) const;
    bool GetPatchAt (int id, int lib, int channel, int bankWord, int n, juce::String& name, int& program) const;

private:
    static void AllocateTable();
    static bool IsDevicePresent (const juce::String& device);
    void LoadFile (const juce::File& file);
    void ClearListNamesFrom (int level);
    void ReadListNameAttrs (const char* tag, int level);
    // GetMap, or null for a library without documents where the built-in General MIDI names
    // of devices 0 and 1 answer instead.
    bool IsBuiltInGM (int id, int lib) const;

    // names of the lists in force at each level while a document is parsed
    char m_keySwitchListNames[5][128] {};
    char m_ctrlSwitchListNames[5][128] {};
    char m_articulationListNames[5][128] {};
    char m_noteNameListNames[5][128] {};
    bool m_tableFullNoted = false;
};

extern CSoundMaps gSoundMaps;
