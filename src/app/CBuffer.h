#pragma once
#include <cstddef>
#include <juce_core/juce_core.h>
#include <cstdint>

class CScoreItem;

// A growable byte block of variable-length items. Only add and insert change the count;
// the item lengths are the caller's business. The block keeps spare room and grows by half
// its size, so appending items one at a time stays linear.
class CBuffer
{
public:
    CBuffer() = default;
    ~CBuffer() = default;

    void Clear();
    // Resizes the block (new bytes zero-filled when asked); returns the data pointer.
    void* SetSize (size_t bytes, bool zeroFill);
    // Appends len bytes; false (and nothing changed) when the block cannot grow or len < 0.
    bool AddItem (const void* src, int len);
    // Appends a score record's GetLength bytes; count + 1.
    bool AddScoreItem (const CScoreItem* item);
    // Inserts len bytes at `at` (inside the block or at its end); returns the inserted bytes'
    // address in the possibly moved block, or null when `at` is outside or growth fails.
    void* InsertItem (void* at, const void* src, int len);

    // Null while the block is empty.
    void* GetData() { return m_size > 0 ? m_data.getData() : nullptr; }
    const void* GetData() const { return m_size > 0 ? m_data.getData() : nullptr; }
    size_t GetSize() const { return m_size; }
    int GetCount() const { return m_count; }

private:
    // Makes room for `bytes` in all; throws std::bad_alloc when it cannot.
    void Reserve (size_t bytes);

    juce::MemoryBlock m_data; // m_size bytes in use, the rest spare
    size_t m_size = 0;
    int32_t m_count = 0;
};
