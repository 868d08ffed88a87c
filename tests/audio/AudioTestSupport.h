// Helpers for the audio engine tests: rendering a processor block by block and measuring it.
#pragma once
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include "TestPaths.h"

namespace audiotest
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// Renders `blocks` blocks of `p` into one buffer (2 channels).
inline juce::AudioBuffer<float> Render (juce::AudioProcessor& p, int blocks, int block = kBlock)
{
    juce::AudioBuffer<float> all (2, blocks * block);
    juce::AudioBuffer<float> buf (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        buf.clear();
        midi.clear();
        p.processBlock (buf, midi);
        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * block, buf, c, 0, block);
    }
    return all;
}

inline double Rms (const juce::AudioBuffer<float>& b, int channel, int start, int count)
{
    double sum = 0.0;
    for (int i = start; i < start + count && i < b.getNumSamples(); ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

inline bool SameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

// Points the resources folder somewhere else for the life of the object.
class ScopedResources
{
public:
    explicit ScopedResources (const juce::File& folder)
    {
        ::setenv ("KESTRUNE_RESOURCES", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedResources() { ::unsetenv ("KESTRUNE_RESOURCES"); }
};
} // namespace audiotest

namespace audiotest
{
// Fundamental frequency of channel `channel` in [start, start + count) by autocorrelation: the
// shortest lag whose correlation is within 10 % of the best, refined between samples.
inline double Pitch (const juce::AudioBuffer<float>& b, int start, int count, double rate, int channel = 0)
{
    const float* x = b.getReadPointer (channel) + start;
    count = std::min (count, b.getNumSamples() - start);
    const int minLag = (int) (rate / 2000.0), maxLag = std::min ((int) (rate / 50.0), count / 2);
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    const int n = count - maxLag - 1;
    for (int lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i + lag];
        r[(size_t) lag] = sum;
    }
    double best = 0.0;
    for (int lag = minLag + 1; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);
    for (int lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            const double a = r[(size_t) lag - 1], c = r[(size_t) lag], d = r[(size_t) lag + 1];
            const double den = a - 2.0 * c + d;
            const double shift = den != 0.0 ? 0.5 * (a - d) / den : 0.0;
            return rate / ((double) lag + shift);
        }
    return 0.0;
}

// Reads a whole audio file (WAV or AIFF); false when it cannot be read.
inline bool ReadAudioFile (const juce::File& f, juce::AudioBuffer<float>& out, double& rate, int& channels,
                           juce::StringPairArray* metadata = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (f));
    if (r == nullptr)
        return false;
    rate = r->sampleRate;
    channels = (int) r->numChannels;
    out.setSize ((int) r->numChannels, (int) r->lengthInSamples);
    if (metadata != nullptr)
        *metadata = r->metadataValues;
    return r->read (&out, 0, (int) r->lengthInSamples, 0, true, true);
}
} // namespace audiotest
