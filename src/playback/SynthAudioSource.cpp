/*
 * Synthesises a short metronome click in memory as a WAV file and plays it through a small
 * sampler. LoadClickSound decodes that WAV into the sampler; after that, AddMessage stamps note
 * messages into the collector, and getNextAudioBlock takes them out and renders them. The
 * collector is what passes messages from the sending thread to the audio thread. Both it and the
 * sampler must be set to the same sample rate, so the constructor and prepareToPlay set them as a
 * pair.
 */
#include "playback/SynthAudioSource.h"
#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>

SynthAudioSource* gClickSource = nullptr;
juce::AudioSourcePlayer gClickPlayer;

namespace
{
constexpr int kClickFrames = 1824;
constexpr int kClickRate = 44100;

// Writes the low byte first, as WAV fields need: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
void PutLe (juce::MemoryOutputStream& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((v >> (8 * i)) & 0xff));
}

juce::MemoryBlock MakeClickWav()
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // Two bytes per mono frame: 1824 * 2 = 3648. The RIFF size below leaves out its own first 8
    // bytes, hence 36 + 3648 = 3684.
    const uint32_t dataBytes = kClickFrames * 2;
    out.write ("RIFF", 4);
    PutLe (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    PutLe (out, 16, 4);
    PutLe (out, 1, 2); // PCM
    PutLe (out, 1, 2); // mono
    PutLe (out, kClickRate, 4);
    PutLe (out, kClickRate * 2, 4);
    PutLe (out, 2, 2);
    PutLe (out, 16, 2);
    out.write ("data", 4);
    PutLe (out, dataBytes, 4);
    // A woodblock-like tick: two partials under a fast exponential decay, faded out at the end.
    for (int i = 0; i < kClickFrames; ++i)
    {
        const double t = (double) i / kClickRate;
        // The decay falls to about 37% after 5.6 ms. The second factor stays at 1 until the last
        // 64 frames, then drops to 1/64 on the final one, so the sound doesn't stop with a jump.
        const double env = std::exp (-t * 180.0) * std::min (1.0, (kClickFrames - i) / 64.0);
        const double v = 0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 * t)
                         + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 3150.0 * t);
        // The partials add up to at most 0.9, so a sample stays within 28800 and fits 16 bits. The
        // casts keep the two's complement pattern of negative samples.
        PutLe (out, (uint32_t) (uint16_t) (int16_t) std::lround (v * env * 32000.0), 2);
    }
    // The stream may have grown the block beyond what was written; flushing trims it to the exact
    // size before it is returned.
    out.flush();
    return block;
}
} // namespace

const juce::MemoryBlock& GetClickWav()
{
    static const juce::MemoryBlock wav = MakeClickWav();
    return wav;
}

SynthAudioSource::SynthAudioSource()
{
    for (int i = 0; i < 4; ++i)
        m_synth.addVoice (new juce::SamplerVoice());
    // Clicks may come before a device prepares the source.
    m_midiCollector.reset (kClickRate);
    m_synth.setCurrentPlaybackSampleRate (kClickRate);
}

void SynthAudioSource::prepareToPlay (int, double sampleRate)
{
    m_midiCollector.reset (sampleRate);
    m_synth.setCurrentPlaybackSampleRate (sampleRate);
}

void SynthAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // The synthesiser adds its voices to what the buffer holds, so old content must go first.
    info.clearActiveBufferRegion();
    juce::MidiBuffer incoming;
    m_midiCollector.removeNextBlockOfMessages (incoming, info.numSamples);
    m_synth.renderNextBlock (*info.buffer, incoming, info.startSample, info.numSamples);
    info.buffer->applyGain (info.startSample, info.numSamples, 2.0f);
}

void SynthAudioSource::AddMessage (const juce::MidiMessage& message)
{
    juce::MidiMessage m (message);
    // Stamped with its arrival, as the collector expects: a stamp far in the past would be
    // dropped by the collector whenever the device skipped more than 32 blocks.
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    m_midiCollector.addMessageToQueue (m);
}

void LoadClickSound (SynthAudioSource& source)
{
    // Without this, a second load would layer another click on every note.
    source.m_synth.clearSounds();
    const auto& wav = GetClickWav();
    juce::WavAudioFormat format;
    // The stream reads the WAV bytes in place, which works because GetClickWav's block is static.
    // The reader owns the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (wav.getData(), wav.getSize(), false), true));
    if (reader == nullptr)
        return;
    juce::BigInteger notes;
    notes.setRange (0, 128, true);
    // The sound copies its samples out of the reader, which can then be deleted. Note 74 plays at
    // the recorded pitch, note 86 an octave higher.
    source.m_synth.addSound (new juce::SamplerSound ("demo sound", *reader, notes, 74, 0.1, 0.1, 10.0));
}
