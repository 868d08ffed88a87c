#include "audio/CSoundMaps.h"
#include <algorithm>
#include <cstring>
#include "audio/TSoundMapEntry.h"
#include "libraries/InstrumentTable.h"

CSoundMaps gSoundMaps;

void CSoundMaps::Shutdown() {}

void CSoundMaps::LoadInstrumentDefinitions() {}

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

int CSoundMaps::CountLibraries (int device) const
{
    int n = 0;
    for (const auto& l : m_libraries)
        if (l.device == device && l.name.isNotEmpty())
            n = std::max (n, l.library + 1);
    return n;
}

int CSoundMaps::GetVolumeController (int, int) const { return 7; }
int CSoundMaps::GetDefaultKeySwitch (int, int) const { return -1; }
juce::String CSoundMaps::GetLibraryName (int device, int i) const
{
    const TLibrary* l = FindLibraryList (device, i);
    return l != nullptr ? l->name : juce::String();
}

int CSoundMaps::FindLibrary (int device, const juce::String& name) const
{
    for (const auto& l : m_libraries)
        if (l.device == device && name.isNotEmpty() && l.name == name)
            return l.library;
    return -1;
}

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

int CSoundMaps::GetVolumeController (int device, int library, const juce::String&, const int16_t*) const
{
    return GetVolumeController (device, library);
}

int CSoundMaps::MapControllerValue (int, int, int value) const { return value; }

bool CSoundMaps::FindArticulation (int, int, const juce::String&, const int16_t*, const juce::String&, TPlayback*) const
{
    return false;
}

int CSoundMaps::GetDeviceSetting (int, int, const juce::String&, const int16_t*, int which) const
{
    // the sustain pedal: controller 64, down 127, up 0
    static constexpr int kPedal[3] = { 64, 127, 0 };
    return which >= 0 && which < 3 ? kPedal[which] : 0;
}

int CSoundMaps::GetSustainController (int, int, const juce::String&, const int16_t*) const { return 64; }
bool CSoundMaps::GetSoundMapFlag (int, int, const juce::String&, const int16_t*) const { return false; }

bool CSoundMaps::GetNoteNames (int, int, const juce::String&, const int16_t*, std::vector<TNoteName>& list) const
{
    list.clear();
    return false;
}

const CSoundMaps::TLibrary* CSoundMaps::FindLibraryList (int device, int library) const
{
    for (const auto& l : m_libraries)
        if (l.device == device && l.library == library)
            return &l;
    return nullptr;
}

CSoundMaps::TLibrary& CSoundMaps::GetLibraryList (int device, int library)
{
    for (auto& l : m_libraries)
        if (l.device == device && l.library == library)
            return l;
    return m_libraries.emplace_back (TLibrary { device, library, {}, {} });
}

void CSoundMaps::SetInstruments (int device, int library, std::vector<TSoundMapEntry> list)
{
    GetLibraryList (device, library).instruments = std::move (list);
}

void CSoundMaps::SetLibraryName (int device, int library, const juce::String& name)
{
    GetLibraryList (device, library).name = name;
}

bool CSoundMaps::FindInstrument (int device, int library, const juce::String& name, TSoundMapEntry* out) const
{
    if (const TLibrary* l = FindLibraryList (device, library))
        for (const auto& e : l->instruments)
            if (name == juce::String::fromUTF8 (e.name, (int) strnlen (e.name, sizeof e.name)))
            {
                if (out != nullptr)
                    *out = e;
                return true;
            }
    return false;
}

bool CSoundMaps::GetInstrument (int device, int library, int index, TSoundMapEntry* out, bool) const
{
    const TLibrary* l = FindLibraryList (device, library);
    if (l == nullptr || index < 0 || index >= (int) l->instruments.size())
        return false;
    if (out != nullptr)
        *out = l->instruments[(size_t) index];
    return true;
}
int CSoundMaps::HasBanks (int, int) const { return 0; }
bool CSoundMaps::UsesPatchNames (int device, int) const { return device == 0 || device == 1; }
