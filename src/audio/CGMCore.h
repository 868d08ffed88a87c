#pragma once
#include <memory>
#include <juce_audio_basics/juce_audio_basics.h>
#include "synth/MSynModuleGs.h"

// The GM Player's synthesizer: the GS module with one port of 16 parts, two drum maps, 128
// voices, a stereo output with reverb and chorus sends, and the bank "GM Sounds" of the
// resources folder. Without a readable bank it stays silent. One thread at a time.
class CGMCore : public MSynModuleGs
{
public:
    CGMCore();
    // With the bank of that file (none when it does not exist). Any thread.
    explicit CGMCore (const juce::File& bank);
    ~CGMCore() override;

    // Applies every message of the buffer in order before the block renders (sample positions
    // are not used). System exclusive is skipped; a note-on with velocity 0 is a note-off.
    void ProcessMidiBuffer (const juce::MidiBuffer& midi);
    // One short message (raw bytes, status first). Render thread.
    void ProcessMessage (const uint8_t* bytes, int size);

    // Where the GM Players read their bank.
    static juce::File GetBankFile();
    // The bytes of a bank file that every player reads in place: read once and kept while a
    // player holds them (a file changed on disk is read anew). Null when it cannot be read.
    static std::shared_ptr<const juce::MemoryBlock> GetBankImage (const juce::File& file);
    // How many times a bank file was read from disk since the program started. Any thread.
    static int CountBankReads();
    const juce::MemoryBlock* GetBankImage() const { return m_bankImage.get(); }

private:
    // The parts of the one port, then the module's initialisation and GS reset; -1 when a part
    // could not be made (its messages are then ignored).
    int32_t CreateParts();

    std::shared_ptr<const juce::MemoryBlock> m_bankImage;
};
