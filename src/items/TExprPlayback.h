#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// What an expression does in playback: note alteration and MIDI messages. 16 bytes, stored
// inside expression items and expression library entries.
struct TPlayback;

struct TExprPlayback
{
    uint8_t bank;        // bank change, 1-based, 0 none
    uint8_t prgChg;      // program change, 1-based, 0 none
    uint8_t ctrlNum;
    uint8_t ctrlValue;   // 0-127
    uint8_t ksPitch;     // key-switch note, 1-based, 0 none
    uint8_t ksVelocity;  // 0-127, default 80
    int16_t ksDuration;
    uint8_t channelNum;  // 1-based, 0 the voice's own
    int8_t pitchOffset;
    uint8_t latch;
    uint8_t velType;     // 0 none, 1 add, 2 set, 3 scale
    int8_t velValue;     // -127..127
    uint8_t durType;     // 1: duration becomes durValue percent
    uint8_t durValue;    // 0-100
    uint8_t reserved;

    // All zero, key-switch velocity 80.
    void Reset();
    // Writes all fourteen attributes onto `e`.
    void WriteXML (juce::XmlElement& e) const;
    // Reads the attributes of `e`: absent ones read 0 (ksVelocity 80), except velType,
    // velValue, durValue and durType, which keep their values.
    void ReadXML (const juce::XmlElement& e);
    // The track playback record that plays the same (all other fields 0); used when a library
    // expression goes into a track's expression table and by expression items.
    void ToPlayback (TPlayback* out) const;
};
static_assert (sizeof (TExprPlayback) == 16);
