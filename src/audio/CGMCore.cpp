#include "audio/CGMCore.h"
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include "app/Helpers.h"
#include "synth/MSynErrors.h"

namespace
{
std::atomic<int> gBankReads { 0 };
} // namespace

CGMCore::CGMCore() : CGMCore (GetBankFile()) {}

CGMCore::CGMCore (const juce::File& bank) : MSynModuleGs (1, 16, 2, 128, 2, 4, 8)
{
    CreateParts();
    // Without a bank the player still exists and renders silence.
    if (bank.existsAsFile())
        m_bankImage = GetBankImage (bank);
    if (m_bankImage != nullptr && LoadBankMemory (0, m_bankImage->getData(), (int32_t) m_bankImage->getSize()) != SYN_OK)
        m_bankImage.reset();
}

CGMCore::~CGMCore()
{
    // the reader lets go of the shared bytes before they may go
    UnloadBank (0);
}

int CGMCore::CountBankReads() { return gBankReads.load(); }

std::shared_ptr<const juce::MemoryBlock> CGMCore::GetBankImage (const juce::File& file)
{
    static std::mutex lock;
    static std::map<juce::String, std::weak_ptr<const juce::MemoryBlock>> images;
    const juce::String key = file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
                             + juce::String (file.getLastModificationTime().toMilliseconds());
    const std::lock_guard<std::mutex> guard (lock);
    for (auto it = images.begin(); it != images.end();)
        it = it->second.expired() ? images.erase (it) : std::next (it);
    if (auto image = images[key].lock())
        return image;
    auto block = std::make_shared<juce::MemoryBlock>();
    ++gBankReads;
    // the reader counts in 32 bits
    if (file.getSize() > std::numeric_limits<int32_t>::max() || ! file.loadFileAsData (*block))
        return nullptr;
    images[key] = block;
    return block;
}

int32_t CGMCore::CreateParts()
{
    // A program the bank lacks stays silent rather than sounding as another bank's program.
    SetPresetFallback (false);
    return Initialize() == SYN_OK ? 0 : -1;
}

juce::File CGMCore::GetBankFile()
{
    return GetResourcesFolder().getChildFile ("GM Sounds");
}

void CGMCore::ProcessMessage (const uint8_t* bytes, int size)
{
    if (size < 1 || bytes[0] < 0x80 || bytes[0] >= 0xF0)
        return; // system messages (and system exclusive) do not reach the player
    uint8_t data[3] = { size > 1 ? bytes[1] : (uint8_t) 0, size > 2 ? bytes[2] : (uint8_t) 0, 0 };
    TMidMessage msg;
    msg.port = 0;
    msg.status = bytes[0];
    if ((msg.status & 0xF0) == 0x90 && data[1] == 0)
        msg.status = (uint8_t) (0x80 | (msg.status & 0x0F));
    msg.data = data;
    ShortMessage (msg);
}

void CGMCore::ProcessMidiBuffer (const juce::MidiBuffer& midi)
{
    for (const auto meta : midi)
        ProcessMessage (meta.data, meta.numBytes);
}
