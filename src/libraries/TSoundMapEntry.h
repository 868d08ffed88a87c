#pragma once
#include <cstdint>

// A named controller of a library or instrument. Plain record.
struct TControllerDef
{
    char name[64];
    int16_t cc;                  // -1 none
    int16_t value;
    int16_t instrumentSpecific;  // set by the queries: the instrument's own controller
    int16_t on, off;             // only for an instrument's controller and "Legato"
    int16_t spare;
};

// One menu element (Menu, SubMenu, Section, Group) or instrument of a sound-map library.
// Plain record; a menu element's fields are the defaults of what it holds.
struct TSoundMapEntry
{
    char name[64];          // instrument name (UTF-8), the key of lookups
    char title[64];         // track name it gives
    char abbr[64];          // track abbreviation it gives
    char menuBreak[64];     // separator text shown before it in menus
    uint8_t spare0;
    uint8_t preferred;      // the entry to pick among equal matches
    uint8_t grandStaff;     // two staves
    uint8_t spare1;
    int16_t lowNote, highNote; // playable range, MIDI pitches
    int16_t ksOctave;       // octave of the key switches, -1 none
    int16_t spare2;
    int16_t portamento;
    int16_t clef;           // 0 treble, 1 bass, 2 alto, 3 tenor, 11 percussion
    int16_t transposeClef;
    int16_t numLines;       // staff lines, 0 the usual five
    int16_t staffPitch;     // with percussion clef: the one sound a one-line staff plays, 0 none
    uint8_t legato;
    uint8_t velocity;       // volume goes by velocity, not by a controller
    int16_t transpose;      // written against sounding, semitones
    int16_t pitchOffset;    // played pitch offset, semitones
    int16_t menuIndex, subMenuIndex, sectionIndex, groupIndex; // -1 where a level is absent
    int16_t index;          // own position in the instruments list
    int16_t program;        // -1 none
    int16_t channel;        // -1 keep; 9 a drum kit
    int16_t articulations[8]; // 1 + position in the library's articulation names, 0 none
    uint8_t spare3[6];
    uint32_t patchWord;     // bank bytes in bits 8-31; program byte 255; all bits set: no bank
    int32_t spare4;
    int16_t soundId[8];     // category key, a zero ends it
    TControllerDef controller; // the instrument's own controller, cc -1 none
    int16_t ctrlSwitchList; // positions of its lists in the library, -1 none
    int16_t keySwitchList;
    int16_t articulationList;
    int16_t auxList;
    int16_t noteNameList;
};

// One named note of an instrument (drum or key name).
struct TNoteName
{
    char name[64];
    int16_t pitch;
    int16_t separator;      // a menu separator comes before it
    int16_t head;
    int16_t staffPos;
    int16_t voice;
    int16_t isDefault;      // shown in the drum map by default
};
