/*
 * Renders a block first and then converts its length into whole milliseconds, each of which can
 * give the current hub one sequencer tick. The samples left over wait in the accumulator for the
 * next block.
 */
#include "audio/CAudioProcessorPlayer.h"
#include "app/Flags.h"
#include "audio/CAudioEngine.h"
#include "playback/CMidi.h"

void CAudioProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                              float* const* outputChannelData, int numOutputChannels,
                                                              int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                                                  numOutputChannels, numSamples, context);
    // Ticks run after the block: what they hand to the nodes is heard from the next block on.
    AdvanceClock (numSamples, gAudioEngine != nullptr ? gAudioEngine->GetSampleRate() : 0.0f);
}

void CAudioProcessorPlayer::AdvanceClock (int numSamples, float rate)
{
    if (rate == 0.0f)
        return;
    const float step = rate / 1000.0f;
    m_sampleAccumulator += (float) numSamples;
    // At 44100 Hz a step is 44.1 samples, so a first block of 512 gives 11 ticks and leaves 26.9
    // samples.
    while (m_sampleAccumulator >= step)
    {
        m_sampleAccumulator -= step;
        // Time is used up even while stopped, so starting playback releases no backlog of ticks.
        if (IsSeqRunning() && gCurMidi != nullptr)
            SequencerTick (*gCurMidi);
    }
}
