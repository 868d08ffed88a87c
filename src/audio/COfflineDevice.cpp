/*
 * Derives channel names and active bits from m_outputs alone: two outputs give "Out 1" and "Out 2"
 * with bits 0 and 1 set.
 */
#include "audio/COfflineDevice.h"

COfflineDevice::COfflineDevice (double sampleRate, int blockSize, int numOutputs)
    : juce::AudioIODevice ("Offline", "Offline"), m_rate (sampleRate), m_block (blockSize), m_outputs (numOutputs)
{
}

juce::StringArray COfflineDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < m_outputs; ++i)
        names.add ("Out " + juce::String (i + 1));
    return names;
}

juce::BigInteger COfflineDevice::getActiveOutputChannels() const
{
    juce::BigInteger b;
    b.setRange (0, m_outputs, true);
    return b;
}
