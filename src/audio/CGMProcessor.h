#pragma once
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include "audio/CGMCore.h"
#include "audio/CPluginInstance.h"

// "GM Player": the built-in General MIDI / GS synthesizer as an instrument node of a score
// graph. MIDI reaches it through addMidiMessage (the pending MIDI) and takes effect at the
// start of its next block. It keeps no state of its own. Its synthesizer and bank are made on
// a thread of their own, so that opening a score does not wait for them; the first block (and
// anything else that needs the synthesizer) waits until they are ready.
class CGMProcessor : public CPluginInstance
{
public:
    // index 0 or 1 (GM Player 1 or 2); kept, not used. Begins reading the bank of the
    // resources folder as it is now.
    explicit CGMProcessor (int index);
    ~CGMProcessor() override;

    const juce::String getName() const override { return "GM Player"; }
    // Passes the rate and block size to the synthesizer. Not while rendering.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override {}
    // Applies the pending and the block's MIDI, then renders into channels 0 and 1.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using CPluginInstance::processBlock;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const juce::String getInputChannelName (int i) const override { return juce::String (i + 1); }
    const juce::String getOutputChannelName (int i) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    int getNumParameters() override { return 1056; }
    const juce::String getParameterName (int) override { return {}; }
    float getParameter (int) override { return 0.0f; }
    const juce::String getParameterText (int i) override { return juce::String (getParameter (i), 2); }
    void setParameter (int, float) override {}
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    bool silenceInProducesSilenceOut() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    const juce::String getProgramName (int) override { return "Preset 1"; }

    void fillInPluginDescription (juce::PluginDescription& description) const override;
    // The same description without making a player (that would read the whole bank).
    static juce::PluginDescription Describe();

    // Waits for the synthesizer when it is still being made.
    CGMCore* GetCore() const { return &Core(); }
    int GetIndex() const { return m_index; }

private:
    CGMCore& Core() const;

    mutable std::mutex m_coreLock;
    mutable std::future<std::unique_ptr<CGMCore>> m_making;
    mutable std::unique_ptr<CGMCore> m_core;
    mutable std::atomic<CGMCore*> m_ready { nullptr };
    // what prepareToPlay asked before the synthesizer was there; 0 none
    mutable double m_pendingRate = 0.0;
    mutable int m_pendingBlock = 0;
    int32_t m_index = 0;
};

// A new GM Player (owned by the caller, normally the score graph).
CGMProcessor* CreateGMPlayer (int index);
