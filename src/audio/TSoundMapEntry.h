#pragma once
#include <cstdint>

// One instrument of a sound-map library, as the track applies it. Plain record.
struct TSoundMapEntry
{
    char name[64];          // instrument name (UTF-8), the key of lookups
    char title[64];         // track name it gives
    char abbr[64];          // track abbreviation it gives
    uint8_t grandStaff;     // two staves
    uint8_t clef;
    uint8_t transposeClef;
    uint8_t staffLines;     // 0 five lines, 1-4 that many
    int16_t lowNote, highNote; // playable range, MIDI pitches
    int16_t firstDrumNote;  // with percussion clef 11: the one instrument's key, 0 none
    int32_t transposition;  // bits 0-15 semitones (signed), bits 16-23 voice pitch offset (signed)
    uint8_t program;
    int32_t bankWord;       // patch word whose program byte is ignored
    int8_t channel;         // -1 keep
    int16_t articulations[8]; // articulation kinds, 0 none
    int16_t soundId[8];     // category key, a zero ends it
    uint8_t preferred;      // the entry to pick among equal matches
};

// One named note of an instrument (drum or key name).
struct TNoteName
{
    char name[64];
    int16_t pitch;
    uint8_t separator;
    int16_t head;
    int16_t staffPos;
    int16_t voice;
};
