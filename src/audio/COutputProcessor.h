#pragma once
#include <atomic>
#include <memory>
#include <vector>
#include <juce_audio_formats/juce_audio_formats.h>
#include "audio/CPluginInstance.h"

// The last node of every mixer bus: pan and gain, peak levels for the strip meters, and on the
// master bus the audio export writer. Parameters: 0 gain, 1 pan, both 0..1.
class COutputProcessor : public CPluginInstance
{
public:
    COutputProcessor();
    ~COutputProcessor() override; // stops a running export, so the file is complete

    const juce::String getName() const override { return "Output"; }
    // Sizes the mono block, so that processing never allocates.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    // Pan, gain, levels, then the export writer. Render thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using CPluginInstance::processBlock;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return 2; }
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // "OutputSettings" with "gain" and "pan"; other content leaves both unchanged.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int size) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;

    // Starts writing every processed block to `path`: formatIndex 0 AIFF, 1 WAV (Broadcast WAV
    // metadata), 2 MP3 (through the "lame" program). An existing file that cannot be deleted
    // gives a message and nothing is written. Closes a file being written first. False when no
    // writer could be opened on the file (nothing will be written). Message thread.
    bool StartRecording (const juce::String& path, int formatIndex, int sampleRate, int bitsPerSample);
    // Stops writing; the file is complete when this returns. Message thread.
    void StopRecording();
    // Offline export waits for the disk writer; in real time a refused block is dropped and counted.
    void SetWaitForWriter (bool wait) { m_waitForWriter.store (wait); }
    int64_t GetDroppedBlocks() const { return m_droppedBlocks.load(); }
    bool IsRecording() const { return m_bRecording.load(); }

    // Gain control value (0..1) to decibels; -100 is silence.
    static double GainToDb (double gain);
    // The MP3 encoder program; a non-existent file when "lame" is not installed.
    static juce::File FindMp3Encoder();

    // The description of the internal processor called `name`.
    static juce::PluginDescription Describe (const juce::String& name = "Output Processor");

    float m_levelLeft = 0.0f, m_levelRight = 0.0f; // peaks of the last block

protected:
    float m_gain = 0.75f;
    float m_pan = 0.5f;
    double m_gainDb = 0.0;

private:
    void OfferToWriter (const float* const* data, int numSamples);

    std::atomic<bool> m_bRecording { false };
    juce::File m_file;
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> m_writer;
    juce::TimeSliceThread m_writerThread { "Audio Recorder" };
    juce::CriticalSection m_writerLock;
    std::vector<float> m_monoBlock;
    std::atomic<bool> m_waitForWriter { false };
    std::atomic<int64_t> m_droppedBlocks { 0 };
};
