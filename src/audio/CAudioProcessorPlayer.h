#pragma once
#include <juce_audio_utils/juce_audio_utils.h>

// Renders the selected score graph on the audio device thread and, for every millisecond of
// rendered samples, advances the sequencer by one tick of the MIDI hub.
class CAudioProcessorPlayer : public juce::AudioProcessorPlayer
{
public:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    // Counts numSamples at `rate` (Hz; 0 counts nothing) and ticks the hub once per whole
    // millisecond while the sequencer runs. The fraction carries over. Render thread.
    void AdvanceClock (int numSamples, float rate);

    float m_sampleAccumulator = 0.0f; // samples not yet turned into milliseconds
};
