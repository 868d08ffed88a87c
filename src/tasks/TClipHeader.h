#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 2)

// One track's entry in the clipboard header: how the copied track looked where the block
// starts. 204 bytes, little-endian.
struct TClipTrack
{
    uint8_t voicesDiffer; // a copied note or rest changed voice from the one copied before it
    uint8_t reserved[3];
    int32_t numStaves;    // 1-3
    int32_t transpose;    // steps when the track is shown transposed, else 0
    int32_t clefs[8];     // by staff row where the block starts
    int32_t keys[8];
    char name[128];       // UTF-8, NUL-terminated, cut at a character boundary
};

// The fixed head of a clipboard block (26216 bytes). Three sections follow it: measure
// records, track-bar runs and page items, of the sizes stored at the end.
struct TClipHeader
{
    static constexpr int32_t kSize = 26216;
    static constexpr int32_t kVersion = 272;
    static constexpr int kMaxTracks = 128;

    int32_t headerSize;
    uint8_t hasData;
    uint8_t hasNotes;
    // The track-bar runs start at the copied range's first track and hold runBars records
    // each; firstTrack and lastBar describe only what counts for the extents.
    int16_t runFirstTrack;
    int32_t runBars;
    int32_t version;
    int32_t firstTrack;
    int32_t firstStaff;
    int32_t firstBar;
    int32_t startClock;
    int32_t firstVoice;
    int32_t lastTrack;
    int32_t lastStaff;
    int32_t lastBar;
    int32_t lastBarClock;
    int32_t lastVoice;
    int64_t firstNoteClock; // from the start of firstBar; 0x7fff when nothing rhythmic was copied
    int64_t noteSpan;
    int64_t length;         // clocks from startClock to the last end
    TClipTrack tracks[kMaxTracks];
    int64_t barBytes;
    int64_t itemBytes;
    int64_t pageItemBytes;

    // Zeroed, then the starting values of a copy.
    void Reset (int firstBarOfRange);
};

#pragma pack(pop)

static_assert (sizeof (TClipTrack) == 204);
static_assert (offsetof (TClipTrack, clefs) == 12);
static_assert (offsetof (TClipTrack, keys) == 44);
static_assert (offsetof (TClipTrack, name) == 76);
static_assert (sizeof (TClipHeader) == TClipHeader::kSize);
static_assert (offsetof (TClipHeader, runFirstTrack) == 6);
static_assert (offsetof (TClipHeader, runBars) == 8);
static_assert (offsetof (TClipHeader, version) == 12);
static_assert (offsetof (TClipHeader, firstBar) == 24);
static_assert (offsetof (TClipHeader, lastVoice) == 52);
static_assert (offsetof (TClipHeader, firstNoteClock) == 56);
static_assert (offsetof (TClipHeader, length) == 72);
static_assert (offsetof (TClipHeader, tracks) == 80);
static_assert (offsetof (TClipHeader, barBytes) == 26192);
static_assert (offsetof (TClipHeader, itemBytes) == 26200);
static_assert (offsetof (TClipHeader, pageItemBytes) == 26208);
