#pragma once
#include <cstdint>
#include <vector>
#include <juce_core/juce_core.h>
#include "playback/CMidiFile.h"

class CScore;

// Note statistics of one MIDI channel of an import slot.
struct TImportChannel
{
    int32_t used = 0;
    int32_t highest = 0, lowest = 127;
    int32_t countHigh = 0;   // notes >= 56
    int32_t countLow = 0;    // notes <= 66
    int32_t notes = 0;
    int32_t program = -1;    // first program change in bar 0 before the channel's first note
    int32_t volume = -1;     // first controller 7 in bar 0
};

// One import slot: a file track (format 1) or a channel (format 0) and its import options.
struct TImportTrack
{
    char name[64] = {};
    int32_t split = -1;          // > 0: split between two staves at this pitch
    int32_t voices = 0;          // 0 one voice, 1 several channels, 2 overlapping notes
    int32_t quantize = 5;        // note-value index of the quantize grid
    int32_t quantizeTuplets = 0;
    int32_t unused = 0;
    int32_t fileTrack = 0;
    int32_t key = 0;             // 0 none, 1-7 flats, 8-14 sharps
    int32_t index = 0;
    int32_t clef = 0;            // 0-4; 4 percussion
    int32_t channel = 0;
    int32_t volume = -1;
    uint8_t transcribe = 1, import = 1, hasName = 0, sustainAsPedal = 0, volumeOption = 0, hasLyrics = 0;
    uint8_t clefFixed = 0;       // the analysis took the clef from the program
    TImportChannel channels[16];

    // The initial values of slot n (0-based): "Track n+1", file track n+1.
    void Init (int n);
    juce::String GetName() const { return juce::String (juce::CharPointer_UTF8 (name)); }
    void SetName (const juce::String& s);
};

// The import's work record: the pre-scan fills it, the options dialog edits it, the
// conversion reads it. The options dialog's own description calls it TMidiImportData, the
// channel statistics TChannelStats, and names the slot fields m_bImport (import), m_name,
// m_clef, m_voices, m_splitPitch (split), m_quantize, m_bTranscribe (transcribe),
// m_bPedalMarks (sustainAsPedal), m_bModWheel (volumeOption) and m_bClefFixed (clefFixed).
struct TImportInfo
{
    static constexpr int kMaxSlots = 128;

    int32_t result = 0;
    CMidiFile* file = nullptr;
    CScore* score = nullptr;
    TMidiHeader header;          // its track count cut to what the read takes (at most 129)
    int32_t declaredTracks = 0;  // the track count as the file declares it
    juce::String fileName;       // at most 1,024 bytes
    bool mapChannelsToStaves = false;
    int32_t barCount = 0;
    int32_t slotCount = 0;
    int32_t format = 0;
    bool hideEmptyStaves = false;
    int32_t pitchClassCount[12] = {};
    TImportTrack slots[kMaxSlots];
    // Note-ons of the first music track (format 1) or of the file (format 0) in file order,
    // each with its length in ticks (0 while no note-off has ended it).
    struct TNote
    {
        TMidiEvent event;
        int64_t length = 0;
    };
    std::vector<TNote> notes;
};
