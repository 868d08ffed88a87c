#pragma once
#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>

// Tells hosted plug-ins the tempo, meter and position of playback. The engine stores tempo,
// meter and frame rate (audio thread, inside a tick); the rest comes from the hub's clock.
class CAudioPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    // Tempo in beats per minute, the meter and the frame rate the position reports.
    void Set (double bpm, int numerator, int denominator);
    void SetFrameRate (juce::AudioPlayHead::FrameRateType type) { m_frameRate.store ((int) type); }
    // The sample rate positions in samples are counted with.
    void SetSampleRate (double rate) { m_sampleRate.store (rate); }

private:
    std::atomic<double> m_bpm { 120.0 };
    std::atomic<int> m_numerator { 4 }, m_denominator { 4 };
    std::atomic<int> m_frameRate { (int) juce::AudioPlayHead::fps24 };
    std::atomic<double> m_sampleRate { 0.0 };
};
