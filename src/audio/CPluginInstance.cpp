#include "audio/CPluginInstance.h"
#include "app/AppGlobals.h"

CPluginInstance::CPluginInstance() = default;
CPluginInstance::~CPluginInstance() = default;

void CPluginInstance::prepareToPlay (double sampleRate, int)
{
    m_sampleRate = sampleRate;
}

bool CPluginInstance::getMidiControllerAssignment (int, int16_t, int16_t, int32_t&) { return false; }
int CPluginInstance::getNumParts() { return 0; }
juce::String CPluginInstance::getPartName (int) { return {}; }

void CPluginInstance::addMidiMessage (int part, const juce::MidiMessage& message, int sampleNumber)
{
    m_pendingMidi.Add (part, message, sampleNumber);
}

void CPluginInstance::FillInternalDescription (juce::PluginDescription& d, const juce::String& name,
                                               const juce::String& category)
{
    d.name = name;
    d.descriptiveName = name;
    d.pluginFormatName = "Internal";
    d.category = category;
    d.manufacturerName = gMakerName;
    d.version = "1.00";
    d.uniqueId = name.hashCode();
    d.isInstrument = false;
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
}
