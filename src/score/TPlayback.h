#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// How one notational sign changes playback. 32 bytes held by value in tracks (two tables of
// 64), note marks, slurs, bends, graphics and symbols; its layout is part of the old formats.
// In the MIDI message fields 0 means none and n > 0 stands for n - 1.
struct TPlayback
{
    static constexpr int kTableSize = 64;

    // Sets the attributes on e ("index" always, every other field only when non-zero).
    void WriteXML (juce::XmlElement& e) const;
    // "index" defaults to the current value, every other field to 0; "voiceNumber" (older
    // files) wins over "channelNumber". Bytes 18 and 21-23 are left as they were.
    void ReadXML (const juce::XmlElement& e);
    // Changes anything: flags set, or channel, key switch, controller or program above 0.
    bool IsActive() const;

    uint8_t flags;
    int8_t channelNumber;
    int8_t keySwitch0;
    int8_t keySwitch1;
    int8_t ctrlNum0;
    int8_t ctrlNum1;
    uint8_t ctrlValue0;
    uint8_t ctrlValue1;
    uint8_t pauseValue;
    uint8_t velocityType;
    int8_t tremolo;
    int8_t offsetClock0; // clocks
    int8_t offsetClock1;
    int8_t prgSwitch0;
    int8_t prgSwitch1;
    uint8_t index;       // own position in its table
    uint8_t keySwitchVel0;
    uint8_t keySwitchVel1;
    uint8_t reserved18;
    uint8_t bankIndex0;
    uint8_t bankIndex1;
    uint8_t reserved21[3];
    int16_t attackFromValue;
    int16_t attackToValue;
    int16_t durValue;
    int16_t velValue;
};

static_assert (sizeof (TPlayback) == 32);
static_assert (offsetof (TPlayback, index) == 15);
static_assert (offsetof (TPlayback, bankIndex0) == 19);
static_assert (offsetof (TPlayback, attackFromValue) == 24);
static_assert (offsetof (TPlayback, velValue) == 30);

// Clears a track's table of 64 records and sets its defaults (the 16-bit field stored before
// the table is the caller's). The articulation table (bExpressions false) gets more.
void InitPlaybackTable (TPlayback* table, bool bExpressions);
// Track record that plays a note mark type; -1 for none.
int MarkTypeToPlaybackIndex (int markType);
// Mark type shown by an inspector articulation row; -1 for none.
int ArticulationToMarkType (int row);
