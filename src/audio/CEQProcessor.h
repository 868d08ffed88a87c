#pragma once
#include <array>
#include <atomic>
#include "audio/COutputProcessor.h"

// One band of one channel of the equalizer.
struct TEQBand
{
    juce::IIRFilter filter;
    int32_t type = 0;        // 0 low-pass, 1 high-pass, 2 low shelf, 3 high shelf, 4 peak
    float gain = 0.75f;      // the band's gain control value, 0..1
    float q = 0.5f;          // the band's Q control value, 0..1
    float frequency = 1000.0f; // Hz
    double sampleRate = 44100.0;

    // New coefficients for the band's settings; the filter's running state is kept.
    void Update();
};

// The built-in equalizer insert: five bands ("Low Pass", "High Pass", "Low Shelf",
// "High Shelf", "Peak"), each with three controls (index 3b + 0 frequency, + 1 Q, + 2 gain;
// all 0..1). Frequency control v is v x 19980 + 20 Hz. Each channel passes the low-pass,
// the high-pass, then the two shelves and the peak. Defaults leave the sound as it is: the
// low-pass at 20 kHz, the high-pass at 20 Hz, and shelf and peak gain 0 dB (gain control
// 0.75; the control spans -36 to +12 dB). Controls are set on the message thread and take
// effect at the next block.
class CEQProcessor : public COutputProcessor
{
public:
    static constexpr int kNumBands = 5;
    static constexpr int kNumParameters = 15;

    CEQProcessor();

    const juce::String getName() const override { return "Equalizer"; }
    // Gives the rate to all bands and makes their coefficients.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Render thread; never allocates.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using COutputProcessor::processBlock;
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return kNumParameters; }
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int) override { return {}; }
    // 0 outside 0-14.
    float getParameter (int index) override;
    // Both channels' band index / 3; values are clamped to 0..1; other indexes are ignored.
    void setParameter (int index, float value) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // "EQSettings" with the fifteen controls as "p0" to "p14"; any other element, or a value
    // that is not a number, changes nothing.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    static juce::PluginDescription Describe();

    // Hz of a frequency control value.
    static float FrequencyOf (float value) { return value * 19980.0f + 20.0f; }
    // The editor's text of a frequency control value: "79.9Hz", "1.0kHz".
    static juce::String FrequencyText (float value);
    // The band names, by type.
    static const char* BandName (int type);
    // Decibels of a shelf or peak gain control value (0.75 is 0 dB).
    static float GainDb (float value) { return (value - 0.75f) * 48.0f; }

private:
    void ApplyControls();

    std::array<std::atomic<float>, kNumParameters> m_params;
    std::atomic<bool> m_changed { true };
    std::array<TEQBand, 2 * kNumBands> m_bands; // left bands 0-4, then right bands 0-4
};
