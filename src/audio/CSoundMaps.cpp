#include "audio/CSoundMaps.h"
#include "libraries/InstrumentTable.h"

CSoundMaps gSoundMaps;

void CSoundMaps::Shutdown() {}

bool CSoundMaps::GetControllers (int, int, const char*, const uint8_t*, CBuffer&, bool, bool) { return false; }
bool CSoundMaps::GetKeySwitches (int, int, const char*, const uint8_t*, CBuffer&) { return false; }
bool CSoundMaps::GetBank (int, int, int, int&, juce::String&) { return false; }

bool CSoundMaps::GetPatchName (int, int, int, int, int program, juce::String& name, juce::String& number)
{
    name = "None";
    number = juce::String (program);
    return false;
}

int CSoundMaps::CountPatches (int, int, int, int) { return 0; }
bool CSoundMaps::GetEntryList (int, int, const char*, const uint8_t*, CBuffer&) { return false; }

int CSoundMaps::CountLibraries (int) const { return 0; }
int CSoundMaps::GetVolumeController (int, int) const { return 7; }
int CSoundMaps::GetDefaultKeySwitch (int, int) const { return -1; }
juce::String CSoundMaps::GetLibraryName (int, int) const { return {}; }
int CSoundMaps::FindLibrary (int, const juce::String&) const { return -1; }

juce::String CSoundMaps::FindGMInstrument (int program, const juce::String& trackName, int16_t soundIdOut[8]) const
{
    const juce::String track = trackName.toLowerCase().trim();
    int first = -1, named = -1;
    for (int row = 0; row < kNumInstruments && named < 0; ++row)
    {
        const TInstrumentInfo& info = gInstrumentTable[row];
        if (info.program != program || info.drumKey != -1)
            continue;
        if (first < 0)
            first = row;
        const juce::String name = juce::String (info.name).toLowerCase();
        if (track.isNotEmpty() && (track.contains (name) || name.contains (track)))
            named = row;
    }
    const int row = named >= 0 ? named : first;
    if (row < 0)
        return {};
    uint16_t codes[8] = {};
    ParseSoundWords (gInstrumentTable[row].soundId, codes);
    for (int i = 0; i < 8; ++i)
        soundIdOut[i] = (int16_t) codes[i];
    return gInstrumentTable[row].name;
}
