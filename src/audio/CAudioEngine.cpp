#include "audio/CAudioEngine.h"
#include <juce_audio_devices/juce_audio_devices.h>

CAudioEngine* gAudioEngine = nullptr;

namespace
{
// A system MIDI output opened through the framework (the ALSA sequencer on Linux).
class CSystemMidiOutput : public CMidiOutputSink
{
public:
    explicit CSystemMidiOutput (std::unique_ptr<juce::MidiOutput> out) : m_out (std::move (out)) {}
    void Send (int, int, const juce::MidiMessage& message) override { m_out->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> m_out;
};
} // namespace

CAudioEngine::CAudioEngine()
{
    OpenMidiOutputs();
}

CAudioEngine::~CAudioEngine() = default;

void CAudioEngine::OpenMidiOutputs()
{
    m_outputNames = { "GM Player 1", "GM Player 2" };
    int slot = 4;
    // Without a sequencer device (a machine without sound) the list is empty.
    for (const auto& info : juce::MidiOutput::getAvailableDevices())
    {
        if (info.name.contains ("GS Wavetable"))
            continue;
        m_outputNames.add (info.name);
        if (slot >= kNumMidiSlots)
            continue;
        if (auto out = juce::MidiOutput::openDevice (info.identifier))
            m_midiOutputs[(size_t) slot] = std::make_unique<CSystemMidiOutput> (std::move (out));
        ++slot;
    }
}

void CAudioEngine::SendMidiMessage (int deviceId, int part, const juce::MidiMessage& message)
{
    if (deviceId < 2 || deviceId >= 2000)
        return; // players and plug-in nodes come with the score graphs
    const int slot = deviceId + 2;
    if (slot >= kNumMidiSlots)
        return;
    if (CMidiOutputSink* sink = m_midiOutputs[(size_t) slot].get())
        sink->Send (deviceId, part, message);
}

void CAudioEngine::SetMidiOutput (int slot, std::unique_ptr<CMidiOutputSink> sink)
{
    if (slot >= 0 && slot < kNumMidiSlots)
        m_midiOutputs[(size_t) slot] = std::move (sink);
}
