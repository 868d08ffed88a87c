/*
 * Wraps a loaded plug-in so that a graph can treat it as one of the program's own nodes. Calls are
 * forwarded to the owned instance, and the wrapper steps in where a block needs the pending MIDI,
 * where a stored state must be checked and where a parameter index may be out of range. Rate,
 * block size and the non-realtime flag are kept in both objects, so a change has to reach the two
 * together.
 */
#pragma once
#include <memory>
#include "audio/CPluginInstance.h"

// A plug-in the framework loaded (VST3), as a node of a score graph: it carries the program's
// added operations, so that MIDI handed to its node is merged into its next block, and
// passes everything else on to the plug-in. Its editors are the plug-in's own (GetInner).
class CHostedPlugin : public CPluginInstance
{
public:
    // The pointer must not be null. It has been moved from by the time the body runs, so the body
    // reads m_inner.
    explicit CHostedPlugin (std::unique_ptr<juce::AudioPluginInstance> inner) : m_inner (std::move (inner))
    {
        setPlayConfigDetails (m_inner->getTotalNumInputChannels(), m_inner->getTotalNumOutputChannels(),
                              m_inner->getSampleRate(), m_inner->getBlockSize());
    }
    ~CHostedPlugin() override = default;

    juce::AudioPluginInstance& GetInner() const { return *m_inner; }

    const juce::String getName() const override { return m_inner->getName(); }
    void fillInPluginDescription (juce::PluginDescription& d) const override { m_inner->fillInPluginDescription (d); }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override
    {
        CPluginInstance::prepareToPlay (sampleRate, samplesPerBlock);
        // A JUCE processor's prepareToPlay does not itself record the rate and block size, so they
        // are set first for a plug-in that asks getSampleRate() while preparing.
        m_inner->setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        m_inner->prepareToPlay (sampleRate, samplesPerBlock);
    }
    void releaseResources() override { m_inner->releaseResources(); }
    void reset() override { m_inner->reset(); }
    void setNonRealtime (bool nonRealtime) noexcept override
    {
        CPluginInstance::setNonRealtime (nonRealtime);
        m_inner->setNonRealtime (nonRealtime);
    }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The pending MIDI must be merged before the plug-in runs, or it would miss this block.
        TakePendingMidi (midi, buffer.getNumSamples());
        m_inner->processBlock (buffer, midi);
    }
    using CPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return m_inner->getTailLengthSeconds(); }
    bool acceptsMidi() const override { return m_inner->acceptsMidi(); }
    bool producesMidi() const override { return m_inner->producesMidi(); }
    bool silenceInProducesSilenceOut() const override { return false; }
    // The window asks the plug-in itself (GetInner) for its editor.
    bool hasEditor() const override { return m_inner->hasEditor(); }
    // Null even when hasEditor() is true, so callers must not count on getting an editor here.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return m_inner->getNumPrograms(); }
    int getCurrentProgram() override { return m_inner->getCurrentProgram(); }
    void setCurrentProgram (int index) override { m_inner->setCurrentProgram (index); }
    const juce::String getProgramName (int index) override { return m_inner->getProgramName (index); }
    void changeProgramName (int index, const juce::String& name) override { m_inner->changeProgramName (index, name); }
    void getStateInformation (juce::MemoryBlock& destination) override { m_inner->getStateInformation (destination); }
    // A stored state comes from a score or a preset file: only what the host can read
    // reaches it.
    void setStateInformation (const void* data, int size) override
    {
        // The plug-in gets the checked copy, not the caller's bytes; when the check fails it keeps
        // its present state.
        juce::MemoryBlock checked;
        if (CheckHostedState (data, size, checked))
            m_inner->setStateInformation (checked.getData(), (int) checked.getSize());
    }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return m_inner->getParameters().size(); }
    const juce::String getParameterName (int index) override
    {
        auto* p = Parameter (index);
        return p != nullptr ? p->getName (64) : juce::String();
    }
    const juce::String getParameterText (int index) override
    {
        auto* p = Parameter (index);
        return p != nullptr ? p->getCurrentValueAsText() : juce::String();
    }
    float getParameter (int index) override
    {
        auto* p = Parameter (index);
        return p != nullptr ? p->getValue() : 0.0f;
    }
    void setParameter (int index, float value) override
    {
        // Also tells the parameter's listeners, which a plain setValue would not.
        if (auto* p = Parameter (index))
            p->setValueNotifyingHost (value);
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

private:
    juce::AudioProcessorParameter* Parameter (int index) const
    {
        // With 10 parameters, -1 and 10 both give null; the callers turn that into empty text, 0
        // or no action.
        const auto& all = m_inner->getParameters();
        return juce::isPositiveAndBelow (index, all.size()) ? all[index] : nullptr;
    }

    // Sole owner: references from GetInner, and editors made through it, must be gone before this
    // object is.
    std::unique_ptr<juce::AudioPluginInstance> m_inner;
};
