#pragma once
// The vendor records a multi-part sampler exchanges through its plug-in unit's own properties
// (global scope, element 50), laid out as the plug-in reads and fills them.
#include <cstdint>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>

struct TAUPartQuery
{
    uint32_t id;      // 1 for the libraries; a library id for its instruments
    uint32_t count;   // the plug-in fills it on the first library exchange
    void* records;    // count records, or null
};

struct TAULibraryInfo
{
    int32_t version = 1;
    int32_t libraryId = -1;
    int32_t reserved = 0;
    int32_t instrumentCount = 0;
    char text[512] {};
    char secondName[512] {}; // the display name is the first part, " " and the second
    char firstName[512] {};
};

struct TAUInstrumentInfo
{
    int32_t version = 1;
    char text[64] {};
    char path[512] {}; // "/"-separated
};

struct TAUPartRequest
{
    int32_t version = 1;
    int32_t slot = 0;
    int32_t status = 0; // 2: the slot is free; not 0 after a load: loaded
    int32_t reserved[2] {};
    int32_t libraryId = 0;
    char reserved2[488] {};
    char path[512] {};
};

static_assert (sizeof (TAUPartQuery) == 16 && sizeof (TAULibraryInfo) == 1552 && sizeof (TAUInstrumentInfo) == 580
               && sizeof (TAUPartRequest) == 1024);

constexpr uint32_t kAUFreePart = 0x10004, kAULoadPart = 0x10005, kAULibraries = 0x10008, kAUInstruments = 0x10009;

// Sets a property of the processor's plug-in unit with the buffer, which the unit may fill: 0
// success, else the unit's error. Linux hosts no such units, so the program's own exchange
// refuses every property; tests put a scripted plug-in in its place (empty: the program's).
using TAUPropertyExchange = std::function<int (juce::AudioProcessor* p, uint32_t property, void* data, uint32_t size)>;
void SetAUPropertyExchange (TAUPropertyExchange exchange);

// Loads the library's instrument (matched by the last part of its path) into a part of the
// sampler: *partSlot when not -1, else the first free one of 16, stored back. False on any
// refusal.
bool QueryAUPartNames (juce::AudioProcessor* p, const juce::String& library, const juce::String& instrument, int* partSlot);
