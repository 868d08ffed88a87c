#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// A chord symbol with its fret diagram. This is the chord record's data part as the chord
// library uses it; the item behaviour (bar-item header, drawing, dragging, XML of the item)
// is added when the notation item classes arrive.
// Per-string arrays are indexed from the first (highest) string.
class CGuitarFrame
{
public:
    uint8_t root;          // pitch class 0-11
    uint8_t type;          // chord kind 0-83
    uint8_t bass;          // pitch class 0-11; equal to root when there is no separate bass
    uint8_t tuning;        // index into the library's tunings
    uint8_t numStrings;    // at most 16
    uint8_t numFrets;      // frets drawn
    uint8_t startFret;     // first fret shown - 1
    uint8_t bassBelow;
    uint8_t barre[16];     // per string: fret of a barre covering it, 0 none
    int8_t fretPos[16];    // per string: -1 muted, 0 open, n fingered at fret n
    uint8_t alwaysShow;
    uint8_t frameOnly;
    char text[16];         // internal chord text, UTF-8, zero-terminated
    int16_t uniqueID;      // interval mask of the chord kind
    int16_t hOffset;
    int16_t vOffset;
    uint8_t fingerPos[16]; // per string: 0 none, 1-5 finger digit + 1, 6 thumb
    uint8_t capo;
    uint8_t flags;         // bits 0-1 showCapo, 2 showParen, 3 useInternalText, 4 bassOnly, 5 digits in dots
    int16_t duration;      // clocks
    int8_t rollStartClock;
    int8_t rollEndClock;
    uint8_t velocity;
    uint8_t bDefault;      // library entry of the factory set
    int16_t pageNumber;    // -1 attached to its bar
    uint8_t minNumFrets;
    uint8_t row;
    uint8_t enharmonic;    // 1 = flat names for the root
    uint8_t bassEnharmonic;
    uint8_t reserved[2];
    int16_t childOffset[2];

    static constexpr uint8_t kUseInternalText = 0x08;

    CGuitarFrame() { SetDefaults(); }

    // Clears the record, then 6 strings, 4 frets shown, minNumFrets 4, bar-attached,
    // velocity 80, duration 480 clocks.
    void SetDefaults();
    // Copies at most 15 bytes of UTF-8 (never cutting a character) and a terminator.
    void SetText (const juce::String& s);
    juce::String GetText() const;
    bool UsesInternalText() const { return (flags & kUseInternalText) != 0; }
    void SetUseInternalText (bool on) { flags = (uint8_t) (on ? flags | kUseInternalText : flags & ~kUseInternalText); }
    int GetSubType() const { return type; }
    void SetSubType (int kind) { type = (uint8_t) kind; }

    // Equal root, kind, bass, tuning, string and fret counts, start fret, bassBelow,
    // barres and fret positions.
    bool IsSameFrame (const CGuitarFrame& o) const;
    // Equal barres and fret positions of all sixteen strings.
    bool IsSameShape (const CGuitarFrame& o) const;
    bool HasSameFrets (const CGuitarFrame& o) const { return IsSameShape (o); }
};
