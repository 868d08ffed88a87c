/*
 * Passes MIDI messages from several adding threads to one taking thread through a ring of cells. A
 * cell's sequence number tells whose turn it is: equal to a position means free for it, one more
 * means filled, and Take moves it on by kCapacity for the next round. Cell 5 thus goes from 5 to 6
 * to 1029.
 */
#include "audio/TPendingMidi.h"
#include <algorithm>
#include <cstring>

// The index mask works only with a power of two.
static_assert ((TPendingMidi::kCapacity & (TPendingMidi::kCapacity - 1)) == 0);

TPendingMidi::TPendingMidi()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i].sequence.store (i, std::memory_order_relaxed);
}

bool TPendingMidi::Add (int part, const juce::MidiMessage& message, int sampleNumber)
{
    const int size = message.getRawDataSize();
    if (size <= 0 || size > kMaxBytes)
    {
        m_dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    uint64_t pos = m_addPos.load (std::memory_order_relaxed);
    for (;;)
    {
        TCell& cell = m_cells[pos & (kCapacity - 1)];
        const uint64_t seq = cell.sequence.load (std::memory_order_acquire);
        // Zero: free; negative: still holding the message of the round before; positive: another
        // producer has taken this position.
        const auto diff = (int64_t) (seq - pos);
        if (diff == 0)
        {
            // The cell is free for this position: claim the position, then fill the cell.
            if (m_addPos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
            {
                cell.event.part = part;
                cell.event.sampleNumber = sampleNumber;
                cell.event.size = size;
                std::memcpy (cell.event.bytes, message.getRawData(), (size_t) size);
                // The release store comes last, so a consumer that sees pos + 1 also sees the
                // whole event.
                cell.sequence.store (pos + 1, std::memory_order_release);
                return true;
            }
        }
        else if (diff < 0)
        {
            m_dropped.fetch_add (1, std::memory_order_relaxed);
            return false; // full: the consumer has not taken this cell's last message yet
        }
        else
        {
            pos = m_addPos.load (std::memory_order_relaxed);
        }
    }
}

bool TPendingMidi::Take (TEvent& event)
{
    const uint64_t pos = m_takePos.load (std::memory_order_relaxed);
    TCell& cell = m_cells[pos & (kCapacity - 1)];
    if (cell.sequence.load (std::memory_order_acquire) != pos + 1)
        return false; // empty, or a producer is still writing this cell (taken next block)
    event = cell.event;
    cell.sequence.store (pos + kCapacity, std::memory_order_release);
    m_takePos.store (pos + 1, std::memory_order_relaxed);
    return true;
}

void TPendingMidi::DrainInto (juce::MidiBuffer& buffer, int numSamples)
{
    TEvent e;
    // With numSamples 0 everything lands at position 0; position 100 in a block of 64 becomes 63.
    const int last = std::max (0, numSamples - 1);
    while (Take (e))
        buffer.addEvent (e.bytes, e.size, std::clamp ((int) e.sampleNumber, 0, last));
}

void TPendingMidi::Clear()
{
    TEvent e;
    while (Take (e)) {}
}
