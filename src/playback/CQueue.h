#pragma once
#include <cstdint>
#include <memory>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// One queued MIDI input event: 12 bytes in the ring.
struct TMidiInEvent
{
    int32_t time;  // sequencer tick at arrival
    int32_t kind;  // status without channel (0x80 ... 0xE0); 255 marks a wrap
    uint8_t data1;
    uint8_t data2;
    uint8_t unused[2];
};
static_assert (sizeof (TMidiInEvent) == 12);

// One key of a step-time chord.
struct TChordNote
{
    uint8_t kind;     // 144
    uint8_t note;
    uint8_t velocity;
    uint8_t release;  // 0 while held, else the note-off velocity
    uint8_t flag;     // the step-input tool marks notes of the lower staff here
};

// The MIDI input queue: a ring of 12-byte channel events from the MIDI thread to the message
// thread. A full ring drops the newest event and counts it; unread events are never
// overwritten. Every operation takes the queue's mutex; readers copy events out under it.
class CQueue
{
public:
    static constexpr int kEventSize = 12;
    static constexpr int kMaxChord = 16;

    CQueue();
    // A queue with a ring of `bytes` from the start (see SetSize).
    explicit CQueue (int bytes);
    virtual ~CQueue();

    // A ring of `bytes` (the inline 1,024 bytes stay when it cannot be had); empties it.
    void SetSize (int bytes);
    // Empties the queue and clears the changed flag and the dropped count.
    void Reset();
    // Queues a channel message stamped with its time stamp (truncated to a tick); a note-on of
    // velocity 0 becomes a note-off of velocity 64. System messages are not queued (true).
    // False when the ring was full and the event was dropped.
    virtual bool Put (const juce::MidiMessage& message);
    // Copies the next unread event into `out` and consumes it; false when empty.
    virtual bool Get (TMidiInEvent& out);
    // Copies the next unread event without consuming it; false when empty.
    virtual bool Peek (TMidiInEvent& out);
    // A step-time chord: once every key pressed since the queue was last emptied has been
    // released, fills notes (at most 16, in arrival order), empties the queue and returns the
    // count; otherwise 0, the queue untouched.
    int GetChord (TChordNote notes[kMaxChord]);
    // Sorts by note, ascending (descending when `descending`).
    static void SortChordNotes (TChordNote* notes, int count, bool descending);

    int GetQueuedEvents() const;
    // Events dropped because the ring was full, since the last Reset (or TakeDropped).
    int GetDropped() const;
    int TakeDropped();
    int GetWriteOffset() const { return m_writeOffset; }
    // Kind field at a byte offset of the ring (tests look at the wrap marker).
    int KindAt (int offset) const;

protected:
    // Writes one event; the caller holds the mutex. False (nothing written) when full.
    virtual bool Write (const TMidiInEvent& event);

private:
    int ReadOffsetOfNext() const;
    void Consume (int offset);

    int32_t m_readOffset = 0;
    int32_t m_writeOffset = 0;
    int32_t m_queued = 0;  // bytes of unread events
    int32_t m_size = 1024;
    uint8_t* m_buffer;
    uint8_t m_inline[1024] = {};
    std::unique_ptr<uint8_t[]> m_heap;
    bool m_changed = false;
    int32_t m_dropped = 0;
    juce::CriticalSection m_mutex;
};

// The program's input queue (16,000 bytes: 1,332 events) and the one readers use.
extern CQueue gMidiQueue;
extern CQueue* gCurMidiQueue;
