#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// The program's own clipboard of score items: one block (see TClipHeader) and its tag. Nothing
// goes to the system clipboard; a copy in one open score pastes into another. Alive for the
// program's run. Message thread only.
class CClipboard
{
public:
    // The four bytes "KSCB" in memory order.
    static constexpr int32_t kTag = 'K' | ('S' << 8) | ('C' << 16) | ('B' << 24);

    // The paste commands are enabled while the block is not empty.
    bool HasData() const { return m_block.getSize() > 0; }
    const juce::MemoryBlock& GetBlock() const { return m_block; }
    int32_t GetTag() const { return m_tag; }
    // Size 0; the tag stays.
    void Empty() { m_block.setSize (0); }
    void Set (int32_t tag, const juce::MemoryBlock& block)
    {
        m_tag = tag;
        m_block = block;
    }

private:
    juce::MemoryBlock m_block;
    int32_t m_tag = 0;
};

extern CClipboard gClipboard;

// Stores the tag and replaces the clipboard's block with a copy of the given one. Any bytes
// are accepted: the paste checks the block before it reads it.
void SetClipboard (int32_t tag, const juce::MemoryBlock& block);
