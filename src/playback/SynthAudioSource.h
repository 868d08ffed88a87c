#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

// The metronome's click player: a four-voice sampler of one click sound fed by a message
// collector. Clicks are added from the ticking thread and rendered on the audio device's.
class SynthAudioSource : public juce::AudioSource
{
public:
    SynthAudioSource();

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    // Clears the block, renders the clicks that came in since the last block, doubles it.
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    // Adds a click message; the collector places it in the next block. Any thread.
    void AddMessage (const juce::MidiMessage& message);

    juce::MidiMessageCollector m_midiCollector;
    juce::Synthesiser m_synth;
};

// The click sound as a WAV file: 3,692 bytes, PCM mono 44.1 kHz 16 bit, 1,824 frames.
const juce::MemoryBlock& GetClickWav();
// Replaces the source's sounds by the click ("demo sound", notes 0-127, root 74).
void LoadClickSound (SynthAudioSource& source);

extern SynthAudioSource* gClickSource;
extern juce::AudioSourcePlayer gClickPlayer;
