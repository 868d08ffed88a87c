#pragma once
#include <cstdint>

#pragma pack(push, 2)

// One head of a note or chord: 16 bytes inside the note record. Plain record.
struct CHead
{
    enum : uint32_t
    {
        kHidden = 1u << 0,
        kSelected = 1u << 1,
        kGlissIn = 1u << 8,
        kGlissOut = 1u << 9,
        kTieIn = 1u << 10,
        kTieOut = 1u << 11,
        kOppositeSide = 1u << 14,
        kParen = 1u << 15,
        kSlideIn = 1u << 16,
        kSlideOut = 1u << 17,
        kDragHeld = 1u << 18, // the head a group drag holds; never stored
        kShowAcc = 1u << 26,
        kLockAcc = 1u << 27,
        kCourtesy = 1u << 28,
    };

    bool Has (uint32_t bit) const { return (flags & bit) != 0; }
    void Set (uint32_t bit, bool b) { flags = b ? (flags | bit) : (flags & ~bit); }
    bool IsHidden() const { return Has (kHidden); }
    bool IsSelected() const { return Has (kSelected); }
    void SetSelected (bool b) { Set (kSelected, b); }
    // 0-17 shapes, 32-58 tablature frets (32 + fret).
    int GetHeadType() const { return (int) ((flags >> 2) & 63); }
    void SetHeadTypeBits (int t) { flags = (flags & ~(63u << 2)) | ((uint32_t) (t & 63) << 2); }
    // Column: -1 left of the stem line, 0 normal, +1 right (signed 2 bits).
    int GetHOffset() const { return Signed2 ((flags >> 12) & 3); }
    void SetHOffset (int v) { flags = (flags & ~(3u << 12)) | ((uint32_t) (v & 3) << 12); }
    int GetStaff() const { return (int) ((flags >> 21) & 7); }
    void SetStaff (int s) { flags = (flags & ~(7u << 21)) | ((uint32_t) (s & 7) << 21); }
    int GetDotVOffset() const { return Signed2 ((flags >> 24) & 3); }
    void SetDotVOffset (int v) { flags = (flags & ~(3u << 24)) | ((uint32_t) (v & 3) << 24); }
    // 0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat.
    int GetAccidental() const { return (int) (flags >> 29); }
    void SetAccidental (int a) { flags = (flags & ~(7u << 29)) | ((uint32_t) (a & 7) << 29); }
    bool ShowsAccidental() const { return GetAccidental() != 0 && Has (kShowAcc); }

    static int Signed2 (uint32_t v) { return v >= 2 ? (int) v - 4 : (int) v; }

    uint32_t flags;
    uint8_t accOffset;  // accidental column shift, 4 page units each (24 per column)
    int8_t sPos;        // half spaces from the middle line, up positive
    uint8_t scalePct;   // 0 = the note's
    uint8_t pitch;
    uint8_t onVelocity;
    uint8_t offVelocity;
    uint8_t channel;    // 0 = the track's
    uint8_t reserved;
    uint16_t clocks;    // sounding length
    int16_t offsetTime; // start relative to the note's clock
};

#pragma pack(pop)

static_assert (sizeof (CHead) == 16);
static_assert (offsetof (CHead, accOffset) == 4);
static_assert (offsetof (CHead, clocks) == 12);
