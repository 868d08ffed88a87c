#include "audio/CGMProcessor.h"
#include "app/AppGlobals.h"
#include "audio/CGMProcessorEditor.h"

CGMProcessor::CGMProcessor (int index) : m_index (index)
{
    setPlayConfigDetails (2, 2, 0, 0);
    // the folder is read here: the bank is the one of the player's making
    auto make = [bank = CGMCore::GetBankFile()] { return std::make_unique<CGMCore> (bank); };
    try
    {
        m_making = std::async (std::launch::async, make);
    }
    catch (const std::system_error&)
    {
        m_making = std::async (std::launch::deferred, make); // no thread to spare: made when first needed
    }
    setPlayConfigDetails (0, 2, 0, 0);
    GetPendingMidi().Clear();
}

// (the future waits for a synthesizer still being made)
CGMProcessor::~CGMProcessor() = default;

CGMCore& CGMProcessor::Core() const
{
    if (CGMCore* core = m_ready.load (std::memory_order_acquire))
        return *core;
    const std::lock_guard<std::mutex> guard (m_coreLock);
    if (m_core == nullptr)
    {
        try
        {
            m_core = m_making.get();
        }
        catch (const std::exception&)
        {
            // out of memory or threads: a player without its bank, silent as one without the file
            m_core = std::make_unique<CGMCore> (juce::File());
        }
        if (m_pendingRate > 0.0)
        {
            m_core->SetSampleRate ((float) m_pendingRate);
            m_core->SetBlockSize (m_pendingBlock);
        }
        m_ready.store (m_core.get(), std::memory_order_release);
    }
    return *m_core;
}

void CGMProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    CPluginInstance::prepareToPlay (sampleRate, samplesPerBlock);
    {
        // a graph prepares its nodes as it is built: that need not wait for the bank
        const std::lock_guard<std::mutex> guard (m_coreLock);
        if (m_core == nullptr)
        {
            m_pendingRate = sampleRate;
            m_pendingBlock = samplesPerBlock;
            return;
        }
    }
    m_core->SetSampleRate ((float) sampleRate);
    m_core->SetBlockSize (samplesPerBlock);
}

void CGMProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    // Pending messages come first: they were handed over before this block began.
    CGMCore& core = Core();
    TPendingMidi::TEvent e;
    while (GetPendingMidi().Take (e))
        core.ProcessMessage (e.bytes, e.size);
    core.ProcessMidiBuffer (midi);
    if (buffer.getNumChannels() >= 2)
    {
        float* const* channels = buffer.getArrayOfWritePointers();
        core.Render (nullptr, channels, n);
    }
    else
    {
        buffer.clear();
    }
    midi.clear();
}

const juce::String CGMProcessor::getOutputChannelName (int i) const
{
    const int n = (i / 2) * 2 + 1;
    return "Out(" + juce::String (n) + "+" + juce::String (n + 1) + ")";
}

juce::AudioProcessorEditor* CGMProcessor::createEditor()
{
    return new CGMProcessorEditor (*this);
}

juce::PluginDescription CGMProcessor::Describe()
{
    juce::PluginDescription d;
    d.name = "GM Player";
    d.descriptiveName = "GM Player";
    d.pluginFormatName = "Internal";
    d.category = "Internal Processor";
    d.manufacturerName = gMakerName;
    d.version = "1.00";
    d.uniqueId = d.name.hashCode();
    d.isInstrument = true;
    d.numInputChannels = 0;
    d.numOutputChannels = 2;
    return d;
}

void CGMProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = Describe();
}

CGMProcessor* CreateGMPlayer (int index)
{
    return new CGMProcessor (index);
}
