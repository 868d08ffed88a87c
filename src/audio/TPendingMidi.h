#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>

// MIDI handed to one graph node between two of its blocks. Several threads add (the sequencer
// tick on the audio or export thread, the message thread for test notes, a MIDI input thread),
// and the node's render thread takes them: a bounded multi-producer queue where each cell
// carries its own sequence number, so neither side locks or allocates. A full queue drops the
// message and counts it.
class TPendingMidi
{
public:
    static constexpr int kCapacity = 1024; // messages; a power of two
    static constexpr int kMaxBytes = 32;   // longer system-exclusive messages are dropped

    struct TEvent
    {
        int32_t part = 0;         // the addressed part of a multi-part instrument
        int32_t sampleNumber = 0; // position in the next block
        int32_t size = 0;
        uint8_t bytes[kMaxBytes] = {};
    };

    TPendingMidi();

    // False (and counted) when the queue is full or the message is too long. Any thread.
    bool Add (int part, const juce::MidiMessage& message, int sampleNumber);
    // Takes the oldest message; false when none is ready. The consuming thread only.
    bool Take (TEvent& event);
    // Moves every ready message into `buffer`, at its sample position (clamped to 0..numSamples-1).
    // The consuming thread only; preallocate the buffer so that this does not allocate.
    void DrainInto (juce::MidiBuffer& buffer, int numSamples);
    // Throws away everything that is ready. The consuming thread only.
    void Clear();

    int64_t GetDropped() const { return m_dropped.load (std::memory_order_relaxed); }

private:
    struct TCell
    {
        std::atomic<uint64_t> sequence { 0 };
        TEvent event;
    };

    std::array<TCell, kCapacity> m_cells;
    alignas (64) std::atomic<uint64_t> m_addPos { 0 };
    alignas (64) std::atomic<uint64_t> m_takePos { 0 };
    std::atomic<int64_t> m_dropped { 0 };
};
