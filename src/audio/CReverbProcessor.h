#pragma once
#include <array>
#include <atomic>
#include "audio/CPluginInstance.h"

// The built-in reverb insert: the framework's reverb with five controls (0 room size,
// 1 damping, 2 wet level, 3 dry level, 4 width; all 0..1). Controls are set on the message
// thread and reach the reverb at the start of the next block, so the render thread never sees a
// half-written set. The reverb is tuned to 44,100 Hz until it is prepared for another rate.
class CReverbProcessor : public CPluginInstance, public juce::Reverb
{
public:
    static constexpr int kNumParameters = 5;

    CReverbProcessor();

    const juce::String getName() const override { return "Reverb"; }
    // Tunes the reverb's delays to the rate, so that it decays alike at every device rate.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Mono buffers through the mono reverb, others through channels 0 and 1. Render thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using CPluginInstance::processBlock;
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return kNumParameters; }
    // "Room Size", "Damping", "Wet Level", "Dry Level", "Width"; empty for other indexes.
    const juce::String getParameterName (int index) override;
    // 0 for indexes outside 0-4.
    float getParameter (int index) override;
    // Values are clamped to 0..1; other indexes leave the set as it is.
    void setParameter (int index, float value) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // "ReverbSettings" with roomSize, damping, wetLevel, dryLevel and width. Reading takes
    // 0.75, 0.5, 0.75, 0.5, 0.5 for missing attributes (values clamped to 0..1) and ignores
    // any other element.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    static juce::PluginDescription Describe();

private:
    void Store (const juce::Reverb::Parameters& p);

    std::array<std::atomic<float>, kNumParameters> m_values;
    std::atomic<bool> m_changed { false };
};

// The names of the reverb's presets, "Small Room" to "Cathedral".
extern const juce::StringArray gReverbPresetNames;
