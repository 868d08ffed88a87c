#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "audio/TPendingMidi.h"

// Base of every processor in a score graph: defaults for the framework's abstract operations,
// and the four operations the program needs of every node: parts (independently addressed MIDI
// inputs), controller assignments, and handing one message to a part outside the block call.
// The framework stays as Debian ships it; this layer carries the additions instead.
class CPluginInstance : public juce::AudioPluginInstance
{
public:
    CPluginInstance();
    ~CPluginInstance() override;

    // Stores the rate in m_sampleRate. Render thread, before rendering.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool silenceInProducesSilenceOut() const override { return true; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    void* getPlatformSpecificData() override { return nullptr; }

    // The index-based parameter interface the mixer uses (gain, pan, send level).
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return 1; }
    const juce::String getParameterName (int) override { return {}; }
    const juce::String getParameterText (int) override { return {}; }
    float getParameter (int) override { return 0.0f; }
    void setParameter (int, float) override {}
    const juce::String getInputChannelName (int) const override { return {}; }
    const juce::String getOutputChannelName (int) const override { return {}; }
    bool isInputChannelStereoPair (int) const override { return false; }
    bool isOutputChannelStereoPair (int) const override { return false; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // The parameter a controller (0-127, 128 channel pressure, 129 pitch bend) of a channel
    // (0-15) of a part is mapped to; false (parameterId untouched) when none.
    virtual bool getMidiControllerAssignment (int part, int16_t channel, int16_t controller, int32_t& parameterId);
    // Number of parts (MIDI input buses) and their names; 0 and empty by default.
    virtual int getNumParts();
    virtual juce::String getPartName (int part);
    // Hands one message to a part; by default it goes into the pending MIDI, which the node
    // takes into its next block. Any thread; never blocks (a full queue drops and counts).
    virtual void addMidiMessage (int part, const juce::MidiMessage& message, int sampleNumber);

    TPendingMidi& GetPendingMidi() { return m_pendingMidi; }

    // A state as a document stores it, the framework's base-64 text ("byte count.characters"),
    // decoded; false when the text is no such state or its count is more than its characters
    // hold (the framework's decoder would allocate whatever the count says).
    static bool DecodeStateText (const juce::String& text, juce::MemoryBlock& out);

    // A hosted plug-in's stored state as the framework's host can read it: the wrapped XML
    // parsed by the checked parser and written again by the framework's writer, each base-64
    // chunk of it decoded and encoded again. False (out untouched) when it is not such a state:
    // the host's own parser read past the end of text that is not UTF-8, and its base-64 decoder
    // sizes its buffer by the count the text declares.
    static bool CheckHostedState (const void* data, int size, juce::MemoryBlock& out);

protected:
    // Moves the pending MIDI into the block's buffer. Render thread.
    void TakePendingMidi (juce::MidiBuffer& midi, int numSamples) { m_pendingMidi.DrainInto (midi, numSamples); }
    // Fills the fields the internal processors share: format "Internal", the maker's name,
    // version "1.00", the name's hash as id, 2 inputs and 2 outputs, not an instrument.
    // The element a state block made by copyXmlToBinary holds, parsed by the program's checked
    // parser (the block may come from a score file); null when it holds none. A hosted
    // plug-in's state may be as large as a score's text; the program's own are small.
    static std::unique_ptr<juce::XmlElement> ReadStateXml (const void* data, int size, bool asLargeAsAScore = false);
    static void FillInternalDescription (juce::PluginDescription& d, const juce::String& name, const juce::String& category);

    double m_sampleRate = 0.0;

private:
    TPendingMidi m_pendingMidi;
};
