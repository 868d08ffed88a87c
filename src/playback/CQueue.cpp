/*
 * A ring buffer of fixed-size MIDI events, guarded by one mutex. Put filters and normalises a
 * message and Write stores it; Get and Peek take events from the front, while GetChord looks at
 * everything queued and empties the ring once a chord is complete. Reader and writer share
 * m_queued, which tells full from empty, and a marker left in the ring sends the reader back to
 * the start where the writer wrapped.
 */
#include "playback/CQueue.h"
#include <algorithm>
#include <cstring>
#include <new>

CQueue gMidiQueue (16000);
CQueue* gCurMidiQueue = &gMidiQueue;

namespace
{
// Stored in an event's kind field. It cannot be mistaken for an event, since Put stores only kinds
// from 0x80 to 0xe0.
constexpr int kWrap = 255;
}

CQueue::CQueue() : m_buffer (m_inline) {}

CQueue::CQueue (int bytes) : m_buffer (m_inline) { SetSize (bytes); }

CQueue::~CQueue() = default;

void CQueue::SetSize (int bytes)
{
    const juce::ScopedLock lock (m_mutex);
    // A size of 0 or less, or a failed allocation, falls back to the small inline buffer, so
    // m_buffer stays usable. Either way the queued events are discarded.
    std::unique_ptr<uint8_t[]> heap (bytes > 0 ? new (std::nothrow) uint8_t[(size_t) bytes]() : nullptr);
    if (heap != nullptr)
    {
        m_heap = std::move (heap);
        m_buffer = m_heap.get();
        m_size = bytes;
    }
    else
    {
        m_heap.reset();
        m_buffer = m_inline;
        m_size = (int) sizeof m_inline;
    }
    m_readOffset = m_writeOffset = m_queued = 0;
    m_changed = false;
    m_dropped = 0;
}

void CQueue::Reset()
{
    const juce::ScopedLock lock (m_mutex);
    m_readOffset = m_writeOffset = m_queued = 0;
    m_changed = false;
    m_dropped = 0;
}

// Returns false only when the ring is full; messages that are ignored, such as system messages,
// return true.
bool CQueue::Put (const juce::MidiMessage& message)
{
    const juce::ScopedLock lock (m_mutex);
    const uint8_t* raw = message.getRawData();
    if (message.getRawDataSize() < 1)
        return true;
    const int status = raw[0];
    // The channel is masked off here, so readers see only the kind of message.
    int kind = status & 0xf0;
    if (kind == 0xf0 || status < 0x80)
        return true;
    TMidiInEvent e {};
    e.time = (int32_t) message.getTimeStamp();
    e.data1 = message.getRawDataSize() > 1 ? raw[1] : 0;
    e.data2 = message.getRawDataSize() > 2 ? raw[2] : 0;
    if (kind == 0x90 && e.data2 == 0)
    {
        // A note-on with velocity 0 is a note-off by MIDI convention: 90 3C 00 is stored as kind
        // 0x80, note 60, release velocity 64.
        kind = 0x80;
        e.data2 = 64;
    }
    e.kind = kind;
    return Write (e);
}

bool CQueue::Write (const TMidiInEvent& event)
{
    // the writer never overtakes the reader: a full ring drops the newest event
    // slots are the offsets w with w + 16 below the size: 1,332 in 16,000 bytes
    const int slots = (m_size - 17) / kEventSize + 1;
    if (m_queued / kEventSize >= slots)
    {
        ++m_dropped;
        return false;
    }
    // In 16,000 bytes the last event starts at 15,972; at 15,984 the sum reaches the size, so the
    // marker goes to 15,988 and writing resumes at 0. Takes no lock itself: Put already holds it.
    if (m_writeOffset + 16 >= m_size)
    {
        const int32_t wrap = kWrap;
        std::memcpy (m_buffer + m_writeOffset + 4, &wrap, 4);
        m_writeOffset = 0;
    }
    std::memcpy (m_buffer + m_writeOffset, &event, kEventSize);
    m_writeOffset += kEventSize;
    m_queued += kEventSize;
    m_changed = true;
    return true;
}

int CQueue::KindAt (int offset) const
{
    const juce::ScopedLock lock (m_mutex);
    if (offset < 0 || offset + 8 > m_size)
        return -1;
    int32_t kind;
    std::memcpy (&kind, m_buffer + offset + 4, 4);
    return kind;
}

int CQueue::ReadOffsetOfNext() const
{
    // The caller must hold the lock and have checked m_queued, because an empty ring still
    // contains old bytes. Nothing is moved, which is why Peek can use it too.
    if (m_readOffset + 8 > m_size)
        return 0;
    int32_t kind;
    std::memcpy (&kind, m_buffer + m_readOffset + 4, 4);
    return kind == kWrap ? 0 : m_readOffset;
}

void CQueue::Consume (int offset)
{
    // The offset must be the one from ReadOffsetOfNext, not m_readOffset, or a wrap would be
    // missed.
    m_queued -= kEventSize;
    m_readOffset = offset + kEventSize < m_size ? offset + kEventSize : 0;
}

bool CQueue::Get (TMidiInEvent& out)
{
    const juce::ScopedLock lock (m_mutex);
    if (m_queued <= 0)
        return false;
    const int at = ReadOffsetOfNext();
    std::memcpy (&out, m_buffer + at, kEventSize);
    Consume (at);
    return true;
}

bool CQueue::Peek (TMidiInEvent& out)
{
    const juce::ScopedLock lock (m_mutex);
    if (m_queued <= 0)
        return false;
    std::memcpy (&out, m_buffer + ReadOffsetOfNext(), kEventSize);
    return true;
}

// Note-ons are collected and paired with their note-offs without removing anything. Notes 60 and
// 64 struck and only 60 released return 0 and stay queued; the release of 64 then returns 2.
int CQueue::GetChord (TChordNote notes[kMaxChord])
{
    const juce::ScopedLock lock (m_mutex);
    // Without a new event the answer would be the same, so polling skips the scan.
    if (! m_changed)
        return 0;
    if (m_queued <= 0)
    {
        m_changed = false;
        return 0;
    }
    int i = 0, r = 0;
    int offset = m_readOffset;
    for (int left = m_queued / kEventSize; left > 0; --left)
    {
        int32_t kind;
        std::memcpy (&kind, m_buffer + offset + 4, 4);
        if (kind == kWrap)
        {
            offset = 0;
            std::memcpy (&kind, m_buffer + 4, 4);
        }
        TMidiInEvent e;
        std::memcpy (&e, m_buffer + offset, kEventSize);
        if (e.kind == 0x80)
        {
            // The earliest entry of that note with no release yet takes it, so repeated strikes of
            // one key are paired in order.
            for (int k = 0; k < i; ++k)
                if (notes[k].release == 0 && notes[k].note == e.data1)
                {
                    notes[k].release = e.data2;
                    ++r;
                    break;
                }
        }
        else if (e.kind == 0x90 && i < kMaxChord)
            notes[i++] = TChordNote { 144, e.data1, e.data2, 0, 0 };
        offset = offset + kEventSize < m_size ? offset + kEventSize : 0;
    }
    m_changed = false;
    if (i > 0 && r == i)
    {
        // The complete chord takes the whole queue with it, including events of other kinds.
        m_readOffset = m_writeOffset = m_queued = 0;
        return i;
    }
    return 0;
}

void CQueue::SortChordNotes (TChordNote* notes, int count, bool descending)
{
    std::sort (notes, notes + std::max (0, count), [descending] (const TChordNote& a, const TChordNote& b) {
        return descending ? a.note > b.note : a.note < b.note;
    });
}

int CQueue::GetQueuedEvents() const
{
    const juce::ScopedLock lock (m_mutex);
    return m_queued / kEventSize;
}

int CQueue::GetDropped() const
{
    const juce::ScopedLock lock (m_mutex);
    return m_dropped;
}

int CQueue::TakeDropped()
{
    // Reading and clearing under one lock keeps a drop counted in between from being lost.
    const juce::ScopedLock lock (m_mutex);
    const int n = m_dropped;
    m_dropped = 0;
    return n;
}
