#include "audio/CGMCore.h"
#include "app/Helpers.h"

CGMCore::CGMCore() : MSynModuleGs (1, 16, 2, 128, 2, 4, 8)
{
    CreateParts();
    // Without a bank the player still exists and renders silence.
    const juce::File bank = GetBankFile();
    if (bank.existsAsFile())
        LoadBank (0, bank.getFullPathName().toRawUTF8());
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
