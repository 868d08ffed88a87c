#pragma once
#include <array>
#include <cstdint>
#include <vector>
#include "libraries/TSoundMapEntry.h"
#include "score/TPlayback.h"

// The lists of a sound-map library. A list holds blocks (a header and its entries); blocks are
// referred to by their position in the list. A block holds at most kMaxListEntries entries.
constexpr int kMaxListEntries = 128;

// How one articulation is switched. Inside the table the MIDI fields of pb hold plain values,
// 255 for none.
struct TArticulationSwitch
{
    TPlayback pb;
    char name[64];
    int16_t ksIndex;        // ties it to the key switch of the same ksIndex; -1 none
};

struct TArticulationList
{
    char name[64];
    int16_t keySwitchOff;   // pitch, 0 none
    int16_t keySwitchRoot;
    std::vector<TArticulationSwitch> entries;
};

// One key switch of a list (the track keeps its own TKeySwitch).
struct TKeySwitchEntry
{
    char name[64];
    int16_t key;
    int16_t spare;
    int16_t ksIndex;
};

struct TKeySwitchList
{
    char name[64];
    int16_t keySwitchOff;
    int16_t keySwitchRoot;
    std::vector<TKeySwitchEntry> entries;
};

struct TControllerList
{
    char name[64];
    std::vector<TControllerDef> entries;
};

struct TNoteNameList
{
    char name[64];
    std::vector<TNoteName> entries;
};

// Named numbered entries; no document fills these lists.
struct TAuxEntry
{
    char name[64];
    int16_t number;
    int16_t value;
};

struct TAuxList
{
    char name[64];
    std::vector<TAuxEntry> entries;
};

// One library: the instruments one definition document gives one device.
struct TSoundMap
{
    char deviceName[256] {};
    char libraryName[256] {};
    uint8_t usesPatchNames = 0;
    uint8_t isMidiDevice = 0;
    uint8_t hasBankAttributes = 0;
    int16_t firstPatchNumber = 1; // number shown for program 0
    int16_t reserved = 0;
    int16_t legatoController = -1; // library-wide "Legato" controller, -1 none
    int16_t legatoOn = 127, legatoOff = 0;
    int16_t legatoKeyOn = -1, legatoKeyOff = -1; // library-wide "Legato" key switch, -1 none
    std::vector<std::array<char, 256>> documentNames;
    std::vector<TSoundMapEntry> menus, subMenus, sections, groups, instruments;
    std::vector<TArticulationList> articulationLists;
    std::vector<TKeySwitchList> keySwitchLists;
    std::vector<TControllerList> ctrlSwitchLists;
    std::vector<TAuxList> auxListA;
    std::vector<TNoteNameList> noteNameLists;
    // Library-wide names: only the first block of each is read.
    std::vector<TArticulationList> articulationNames;
    std::vector<TKeySwitchList> keySwitchNames;
    std::vector<TControllerList> controllerNames;
    std::vector<TAuxList> auxListB;
    std::vector<TNoteNameList> noteNames;

    // Empties the lists and sets the defaults of a record not yet loaded.
    void Reset();
};

constexpr int kMaxSoundMaps = 256;

// Every loaded library; count records are in use.
struct TSoundMapTable
{
    int32_t count = 0;
    TSoundMap maps[kMaxSoundMaps];
};

extern TSoundMapTable* gSoundMapTable;

// Where the parser stands in the menu levels of a document.
struct TMenuCursor
{
    int16_t menuCount, subMenuCount, sectionCount, groupCount;
    int16_t spare0, spare1;
    int16_t menu, subMenu, section, group;
    int16_t level;          // 0..4
};
