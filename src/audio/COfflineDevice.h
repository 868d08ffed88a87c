#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

// Stands in for the audio device while a score is rendered offline without one: a fixed rate,
// block size and channel layout, and no thread of its own.
class COfflineDevice : public juce::AudioIODevice
{
public:
    COfflineDevice (double sampleRate, int blockSize, int numOutputs);

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { m_rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { m_block }; }
    int getDefaultBufferSize() override { return m_block; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return m_block; }
    double getCurrentSampleRate() override { return m_rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double m_rate;
    int m_block;
    int m_outputs;
};
