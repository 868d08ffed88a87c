#pragma once
#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>

class CScore;
class CTrkBar;
class CBar;

// One event as ReadEvent delivers it, its time converted to 480 ticks per quarter note.
struct TMidiEvent
{
    int16_t bar = 0;
    int16_t barLength = 1920;  // ticks
    int64_t barStart = 0;      // tick of the bar's start
    int64_t tick = 0;
    int64_t multiplier = 480;  // ticks per file quarter note, times the file's division
    int16_t status = 0;
    int16_t metaType = 0;      // 0 for other events, 0x2F at the end of the track
    int16_t length = 0;        // body length of a meta or system-exclusive event
    int16_t remainder = 0;     // of the tick conversion, in division units
    uint8_t data1 = 0, data2 = 0;
    size_t dataOffset = 0;     // file offset of the meta body or the first data byte

    // Back to bar 0, tick 0, multiplier 480: the state at a track's start.
    void Reset();
};

// The 14 bytes of the header chunk, converted to host order.
struct TMidiHeader
{
    char magic[4] = {};
    int32_t length = 0;
    int16_t format = 0;
    int16_t numTracks = 0;
    int16_t division = 0;
};

// A Standard MIDI File in memory: the reader of its chunks and events, the import's
// per-track conversion state, and the writer's state during an export. Every read is bounded
// by the current track chunk, so a damaged file can end a track early but never be read past.
// Message thread.
class CMidiFile
{
public:
    // Files above this size are not read.
    static constexpr int64_t kMaxFileBytes = 64 * 1024 * 1024;
    // Bars an import reaches at most; later events are ignored.
    static constexpr int kMaxBars = 10000;

    explicit CMidiFile (CScore* score = nullptr) : m_pScore (score) {}

    // Reads the whole file; false when it cannot be read or is larger than kMaxFileBytes.
    bool LoadFile (const juce::File& file);
    // Takes a copy of bytes already in memory (tests and dropped data).
    void SetData (const void* bytes, size_t size);
    const uint8_t* Data() const { return static_cast<const uint8_t*> (m_data.getData()); }
    size_t Size() const { return m_data.getSize(); }

    // The header chunk into `header` and this record; false (header zeroed) when the file is
    // shorter than 14 bytes. Nothing in it is checked here.
    bool ReadHeader (TMidiHeader& header);
    // Positions the reader at the data of track chunk n (0-based): every chunk up to it must be
    // "MTrk" and lie inside the file. False when not. Resets the running status.
    bool SeekTrack (int n);
    // The next event of the current track; false at its end (end-of-track event, the chunk's
    // end, or a damaged event), with metaType 0x2F.
    bool ReadEvent (TMidiEvent& event);
    // Offset just after the last event read, and the end of the current track's chunk.
    size_t GetPosition() const { return m_pos; }
    size_t GetTrackEnd() const { return m_trackEnd; }
    // Bytes of a meta or system-exclusive body of the current track.
    juce::String GetText (const TMidiEvent& event, int maxBytes) const;

    // ---- header fields
    char m_magic[4] = {};
    int32_t m_headerLength = 0;
    int16_t m_format = 0, m_numTracks = 0, m_division = 0;
    bool m_bKaraoke = false;
    CScore* m_pScore = nullptr;

    // ---- import conversion state of one track
    struct TPending
    {
        bool used = false;
        int32_t bar = 0, clock = 0, voice = 0, channel = 0;
        int64_t startTick = 0;
        uint8_t note = 0, velocity = 0;
    };
    int32_t m_fileTrack = 0, m_scoreTrack = 0, m_channelFilter = -1;
    int32_t m_split = 0;
    int32_t m_barLimit = kMaxBars; // bars the conversion may reach: a damaged delta cannot make thousands
    bool m_bSustain = false, m_bVolume = false;
    int32_t m_curBar = 0, m_clock = 0, m_lastProgram = -1, m_noteCount = 0, m_lastKey = -1, m_lastChannel = -1;
    CTrkBar* m_pTrkBar = nullptr;
    CBar* m_pBar = nullptr;
    uint8_t m_channelMap[7] = { 255, 255, 255, 255, 255, 255, 255 };
    TPending m_pending[32];

    // ---- writer state
    int64_t m_now = 0, m_last = 0;   // ticks
    juce::MemoryBlock m_trackData;   // the track being written, reused for every track
    size_t m_writePos = 0;
    juce::FileOutputStream* m_pOut = nullptr;
    // Appends a variable-length quantity (at most 0x0FFFFFFF), or raw bytes, to the track.
    void WriteVarLen (uint32_t value);
    void WriteBytes (const void* bytes, size_t n);
    // The delta from m_last to m_now, then m_last = m_now.
    void WriteDelta();
    // A meta event with its delta; text longer than maxBytes is cut.
    void WriteMeta (int type, const void* bytes, size_t n);

private:
    bool ReadVarLen (uint32_t& value);
    bool EndTrack (TMidiEvent& event);

    juce::MemoryBlock m_data;
    size_t m_pos = 0, m_trackEnd = 0;
    uint8_t m_runningStatus = 0; // per reading; carries across meta and sysex within a track
};
