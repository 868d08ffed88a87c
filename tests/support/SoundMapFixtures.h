// Libraries put into the sound-map table as loaded documents would give them, for tests that
// need a device's instruments without writing documents.
#pragma once
#include <cstring>
#include <vector>
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMap.h"

namespace SoundMapFixtures
{
// An empty table, as after loading from a folder without documents.
inline void Clear()
{
    gSoundMaps.LoadInstrumentDefinitions(); // allocates the table
    gSoundMapTable->count = 0;
    for (auto& map : gSoundMapTable->maps)
        map.Reset();
}

// The name a document gives the device.
inline juce::String DocumentDevice (int device)
{
    const juce::String name = gDevices.GetDeviceName (device, true);
    return name.startsWith ("ARIA Player") ? juce::String ("ARIA Player") : name;
}

// Record `library` of the device (counting the device's records in table order), made when
// missing; unnamed libraries after the first are called "Library n".
inline TSoundMap& Library (int device, int library)
{
    if (gSoundMapTable == nullptr) // made by the first load
        Clear();
    const juce::String deviceName = DocumentDevice (device);
    int seen = 0;
    for (int i = 0; i < gSoundMapTable->count; ++i)
        if (deviceName == gSoundMapTable->maps[i].deviceName && seen++ == library)
            return gSoundMapTable->maps[i];
    TSoundMap* map = nullptr;
    for (; seen <= library; ++seen)
    {
        map = &gSoundMapTable->maps[gSoundMapTable->count++];
        map->Reset();
        std::memset (map->deviceName, 0, sizeof map->deviceName);
        std::memset (map->libraryName, 0, sizeof map->libraryName);
        deviceName.copyToUTF8 (map->deviceName, sizeof map->deviceName);
        if (seen > 0)
            ("Library " + juce::String (seen)).copyToUTF8 (map->libraryName, sizeof map->libraryName);
        map->firstPatchNumber = 1;
    }
    return *map;
}

inline void SetInstruments (int device, int library, std::vector<TSoundMapEntry> list)
{
    TSoundMap& map = Library (device, library);
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i].index = (int16_t) i;
        list[i].menuIndex = list[i].subMenuIndex = list[i].sectionIndex = list[i].groupIndex = -1;
        list[i].keySwitchList = list[i].ctrlSwitchList = list[i].articulationList = list[i].noteNameList = -1;
        list[i].controller.cc = -1;
    }
    map.instruments = std::move (list);
}

inline void SetLibraryName (int device, int library, const juce::String& name)
{
    TSoundMap& map = Library (device, library);
    std::memset (map.libraryName, 0, sizeof map.libraryName);
    name.copyToUTF8 (map.libraryName, sizeof map.libraryName);
}
} // namespace SoundMapFixtures
