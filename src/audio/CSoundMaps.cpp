/*
 * Answers sound-map queries from three sources: the libraries held in m_libraries, the General
 * MIDI names and tables, and fixed replies for what no map supplies. SetInstruments and
 * SetLibraryName both go through GetLibraryList, which creates a library on first use, so they may
 * be called in either order. The lookups search that list from the front by device and library
 * index. UsesPatchNames decides whether a device gets the General MIDI answers for programs, patch
 * counts and drum names.
 */
#include "audio/CSoundMaps.h"
#include <algorithm>
#include <cstring>
#include <juce_audio_basics/juce_audio_basics.h>
#include "audio/TSoundMapEntry.h"
#include "items/CPitchUtil.h"
#include "libraries/InstrumentTable.h"

CSoundMaps gSoundMaps;

void CSoundMaps::Shutdown() {}

void CSoundMaps::LoadInstrumentDefinitions() {}

bool CSoundMaps::GetControllers (int, int, const char*, const uint8_t*, CBuffer&, bool, bool) { return false; }
bool CSoundMaps::GetKeySwitches (int, int, const char*, const uint8_t*, CBuffer&) { return false; }
bool CSoundMaps::GetBank (int, int, int, int&, juce::String&) { return false; }

namespace
{
// The General MIDI 2 drum kits by program; the rest of channel 10's programs have no kit.
const char* GMKitName (int program)
{
    switch (program)
    {
        case 0: return "Standard Kit";
        case 8: return "Room Kit";
        case 16: return "Power Kit";
        case 24: return "Electronic Kit";
        case 25: return "Analog Kit";
        case 32: return "Jazz Kit";
        case 40: return "Brush Kit";
        case 48: return "Orchestra Kit";
        case 56: return "SFX Kit";
        default: return nullptr;
    }
}
// The highest program with a kit in GMKitName. CountPatches and IsGMKitName stop here, so a kit
// added above it needs this raised as well.
constexpr int kLastGMKit = 56;
} // namespace

bool CSoundMaps::GetPatchName (int device, int library, int channel, int, int program, juce::String& name,
                               juce::String& number)
{
    // The General MIDI map numbers its programs from 1 and names every one of them.
    const bool named = UsesPatchNames (device, library);
    name = "None";
    // Program 0 reads "1" on a General MIDI output and "0" elsewhere, where the name stays "None".
    number = juce::String (program + (named ? 1 : 0));
    if (! named)
        return false;
    // The number stands in where no name is found: on channel 9, program 40 gives "Brush Kit" but
    // program 1 gives "2". A program outside 0..127 also shows its number.
    name = number;
    if (program >= 0 && program < 128)
    {
        // Channels count from 0 here, so 9 is MIDI channel 10, the drum channel.
        if (channel != 9)
            name = juce::MidiMessage::getGMInstrumentName (program);
        else if (const char* kit = GMKitName (program))
            name = kit;
    }
    return true;
}

int CSoundMaps::CountPatches (int device, int library, int channel, int)
{
    if (! UsesPatchNames (device, library))
        return 0;
    // The drum count is a range of program numbers, 57, and not the number of kits; the gaps
    // between kits are included.
    return channel == 9 ? kLastGMKit + 1 : 128;
}
bool CSoundMaps::GetEntryList (int, int, const char*, const uint8_t*, CBuffer&) { return false; }

int CSoundMaps::CountLibraries (int device) const
{
    int n = 0;
    // The result is the highest named index plus one, so gaps count: with only libraries 0 and 3
    // named it is 4, and GetLibraryName answers "" for 1 and 2.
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
    // The test for an empty name keeps it from matching a library that has instruments but no name
    // yet.
    for (const auto& l : m_libraries)
        if (l.device == device && name.isNotEmpty() && l.name == name)
            return l.library;
    return -1;
}

juce::String CSoundMaps::FindGMInstrument (int program, const juce::String& trackName, int16_t soundIdOut[8]) const
{
    const juce::String track = trackName.toLowerCase().trim();
    int first = -1, named = -1;
    // Goes through the program's melodic rows, remembering the first as a fallback and stopping at
    // the first whose name fits the track name.
    for (int row = 0; row < kNumInstruments && named < 0; ++row)
    {
        const TInstrumentInfo& info = gInstrumentTable[row];
        if (info.program != program || info.drumKey != -1)
            continue;
        if (first < 0)
            first = row;
        const juce::String name = juce::String (info.name).toLowerCase();
        // Either text may hold the other, ignoring case: a row "Violin" fits the track "Violin 2",
        // and the track "Bass" fits a row "Acoustic Bass". An empty track name fits nothing, which
        // leaves the first row.
        if (track.isNotEmpty() && (track.contains (name) || name.contains (track)))
            named = row;
    }
    const int row = named >= 0 ? named : first;
    if (row < 0)
        return {};
    uint16_t codes[8] = {};
    ParseSoundWords (gInstrumentTable[row].soundId, codes);
    // The cast keeps the 16 bits of each word, so a code of 0x8000 or more comes out negative.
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
    // An unknown selector gives 0, which is also the pedal's up value.
    return which >= 0 && which < 3 ? kPedal[which] : 0;
}

int CSoundMaps::GetSustainController (int, int, const juce::String&, const int16_t*) const { return 64; }
bool CSoundMaps::GetSoundMapFlag (int, int, const juce::String&, const int16_t*) const { return false; }

namespace
{
// Where the General MIDI kit's drums are written on a five-line staff (0 the middle line, up
// positive), with their heads (0 plain, 4 cross, 9 triangle, 13 diamond) and voices (1 the
// feet, stems down). Keys past the drum set sit where their pitch would.
struct TDrumLook { int key, staffPos, head, voice; };
// Covers keys 35 to 59 only. Key 42, for example, is a cross head at position 5 in voice 0, while
// key 44 is a cross at -5 in voice 1, with the feet.
constexpr TDrumLook kDrumSet[] = {
    { 35, -4, 0, 1 }, { 36, -3, 0, 1 }, { 37, 1, 4, 0 }, { 38, 1, 0, 0 }, { 39, 1, 9, 0 }, { 40, 1, 0, 0 },
    { 41, -2, 0, 0 }, { 42, 5, 4, 0 }, { 43, -1, 0, 0 }, { 44, -5, 4, 1 }, { 45, 2, 0, 0 }, { 46, 5, 4, 0 },
    { 47, 2, 0, 0 }, { 48, 3, 0, 0 }, { 49, 6, 4, 0 }, { 50, 3, 0, 0 }, { 51, 4, 4, 0 }, { 52, 6, 4, 0 },
    { 53, 4, 13, 0 }, { 54, 3, 9, 0 }, { 55, 6, 4, 0 }, { 56, 3, 9, 0 }, { 57, 7, 4, 0 }, { 58, 2, 9, 0 },
    { 59, 4, 4, 0 },
};
// The General MIDI percussion range, 47 keys; GetNoteNames lists every one of them, also those
// without a row in kDrumSet.
constexpr int kFirstGMDrum = 35, kLastGMDrum = 81;

// True for the two general names or the exact name of a kit, with case counting. The kit names are
// taken from GMKitName, so a kit added there up to kLastGMKit is known here too.
bool IsGMKitName (const juce::String& instrument)
{
    if (instrument == "Drum Set" || instrument == "Percussion")
        return true;
    for (int program = 0; program <= kLastGMKit; ++program)
        if (const char* kit = GMKitName (program); kit != nullptr && instrument == kit)
            return true;
    return false;
}
} // namespace

bool CSoundMaps::GetNoteNames (int device, int library, const juce::String& instrument, const int16_t*,
                               std::vector<TNoteName>& list) const
{
    // Emptied before the checks, so a false answer never leaves an earlier instrument's names in
    // the list.
    list.clear();
    // The General MIDI outputs name the drums of their kits; other instruments have no note names.
    if (! UsesPatchNames (device, library) || ! IsGMKitName (instrument))
        return false;
    for (int key = kFirstGMDrum; key <= kLastGMDrum; ++key)
    {
        // Zeroed first: keys without a row in kDrumSet keep head 0 and voice 0, a plain head with
        // the hands.
        TNoteName n {};
        // The size limit cuts a long name to fit the field and keeps room for the terminator.
        juce::String (juce::MidiMessage::getRhythmInstrumentName (key)).copyToUTF8 (n.name, sizeof n.name);
        n.pitch = (int16_t) key;
        // The position from the pitch is only a start value. Key 38 has a row in kDrumSet and ends
        // at 1, while key 60 has none and keeps it.
        n.staffPos = (int16_t) gPitchUtil.PitchToSPos (key, 0, 0);
        for (const auto& d : kDrumSet)
            if (d.key == key)
            {
                n.staffPos = (int16_t) d.staffPos;
                n.head = (int16_t) d.head;
                n.voice = (int16_t) d.voice;
            }
        list.push_back (n);
    }
    return true;
}

// The pointer leads into m_libraries and may dangle once GetLibraryList adds a library, so it must
// not be kept.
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
    // The new library has no name and no instruments; CountLibraries passes over it until it is
    // named. Adding it may move the others in memory, so earlier references end here.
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
                // A null out makes this a plain test for existence; when nothing matches, out is
                // not written.
                if (out != nullptr)
                    *out = e;
                return true;
            }
    return false;
}

bool CSoundMaps::GetInstrument (int device, int library, int index, TSoundMapEntry* out, bool) const
{
    const TLibrary* l = FindLibraryList (device, library);
    // An unknown library and an index outside its list both answer false and leave out as it was.
    if (l == nullptr || index < 0 || index >= (int) l->instruments.size())
        return false;
    if (out != nullptr)
        *out = l->instruments[(size_t) index];
    return true;
}
int CSoundMaps::HasBanks (int, int) const { return 0; }
// Depends on the device alone: every library index of devices 0 and 1 counts, even one that was
// never set up.
bool CSoundMaps::UsesPatchNames (int device, int) const { return device == 0 || device == 1; }
