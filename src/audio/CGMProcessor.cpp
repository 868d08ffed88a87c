#include "audio/CGMProcessor.h"
#include "app/AppGlobals.h"
#include "audio/CGMProcessorEditor.h"

CGMProcessor::CGMProcessor (int index) : m_index (index)
{
    setPlayConfigDetails (2, 2, 0, 0);
    m_core = std::make_unique<CGMCore>();
    setPlayConfigDetails (0, 2, 0, 0);
    GetPendingMidi().Clear();
}

CGMProcessor::~CGMProcessor() = default;

void CGMProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    CPluginInstance::prepareToPlay (sampleRate, samplesPerBlock);
    m_core->SetSampleRate ((float) sampleRate);
    m_core->SetBlockSize (samplesPerBlock);
}

void CGMProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    // Pending messages come first: they were handed over before this block began.
    TPendingMidi::TEvent e;
    while (GetPendingMidi().Take (e))
        m_core->ProcessMessage (e.bytes, e.size);
    m_core->ProcessMidiBuffer (midi);
    if (buffer.getNumChannels() >= 2)
    {
        float* const* channels = buffer.getArrayOfWritePointers();
        m_core->Render (nullptr, channels, n);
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
