/*
 * Keeps the reverb's five controls as atomics and hands them to the framework's reverb on the
 * render side. Setters and state loading store values first and then raise m_changed; processBlock
 * takes the flag down, copies all five into the reverb and renders the buffer in place. The saved
 * state is written from the same atomics, so it holds the latest settings even when no block has
 * run since.
 */
#include "audio/CReverbProcessor.h"
#include "audio/CReverbComponent.h"
#include <cmath>

const juce::StringArray gReverbPresetNames { "Small Room",   "Medium Room", "Large Room", "Small Chamber",
                                             "Medium Chamber", "Large Chamber", "Small Hall", "Medium Hall",
                                             "Large Hall",   "Concert Hall", "Cathedral" };

namespace
{
// The position in these three tables is the parameter index, and Field must use the same order.
const char* const kNames[] = { "Room Size", "Damping", "Wet Level", "Dry Level", "Width" };
// These names are the saved format: under a changed name, an older state would load the default
// for that control.
const char* const kAttributes[] = { "roomSize", "damping", "wetLevel", "dryLevel", "width" };
// Used only when a state is read; a new processor starts from the defaults of
// juce::Reverb::Parameters instead.
constexpr double kReadDefaults[] = { 0.75, 0.5, 0.75, 0.5, 0.5 };

// The reverb's feedback grows with the room size: above 1 it would never decay. A stored or
// given value outside 0..1 is clamped; one that is not a number takes the fallback.
float Control (double v, double fallback)
{
    // The finite test comes first because a NaN fails both comparisons of jlimit and would pass
    // through. So 1.7 becomes 1 and -0.2 becomes 0, while NaN and the infinities give the
    // fallback.
    return (float) (std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : fallback);
}

// Maps a parameter index to its member inside p, so that the loops can copy by index. Callers use
// the result unchecked and must stay within 0 to 4.
float* Field (juce::Reverb::Parameters& p, int index)
{
    switch (index)
    {
        case 0: return &p.roomSize;
        case 1: return &p.damping;
        case 2: return &p.wetLevel;
        case 3: return &p.dryLevel;
        case 4: return &p.width;
        default: return nullptr;
    }
}
} // namespace

CReverbProcessor::CReverbProcessor()
{
    setPlayConfigDetails (2, 2, 0, 0);
    juce::Reverb::setSampleRate (44100.0);
    Store (juce::Reverb::Parameters {});
    juce::Reverb::setParameters (juce::Reverb::Parameters {});
    // Must follow Store, which raises the flag; the reverb already has these values, so the first
    // block need not copy them.
    m_changed = false;
}

void CReverbProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    CPluginInstance::prepareToPlay (sampleRate, samplesPerBlock);
    // A rate of zero or less keeps the earlier tuning.
    if (sampleRate > 0.0)
        juce::Reverb::setSampleRate (sampleRate);
}

void CReverbProcessor::Store (const juce::Reverb::Parameters& p)
{
    auto copy = p;
    for (int i = 0; i < kNumParameters; ++i)
        m_values[(size_t) i].store (*Field (copy, i));
    // Raised after the values are stored, so a block that sees the flag also sees them.
    m_changed.store (true);
}

const juce::String CReverbProcessor::getParameterName (int index)
{
    return index >= 0 && index < kNumParameters ? juce::String (kNames[index]) : juce::String();
}

float CReverbProcessor::getParameter (int index)
{
    return index >= 0 && index < kNumParameters ? m_values[(size_t) index].load() : 0.0f;
}

void CReverbProcessor::setParameter (int index, float value)
{
    // A value that is not finite leaves the control where it was.
    if (index >= 0 && index < kNumParameters)
        m_values[(size_t) index].store (Control (value, m_values[(size_t) index].load()));
    m_changed.store (true);
}

void CReverbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The flag is cleared before the values are read: a change that arrives during the copy raises
    // it again and is picked up by the next block. Clearing it afterwards could lose that change.
    if (m_changed.exchange (false))
    {
        auto p = juce::Reverb::getParameters(); // keeps the freeze mode
        for (int i = 0; i < kNumParameters; ++i)
            *Field (p, i) = m_values[(size_t) i].load();
        juce::Reverb::setParameters (p);
    }
    const int n = buffer.getNumSamples();
    // With more than two channels, the third and later ones pass unchanged; a buffer without
    // channels is left alone.
    if (buffer.getNumChannels() == 1)
        processMono (buffer.getWritePointer (0), n);
    else if (buffer.getNumChannels() >= 2)
        processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
}

juce::AudioProcessorEditor* CReverbProcessor::createEditor() { return new CReverbComponent (*this); }

void CReverbProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement xml ("ReverbSettings");
    for (int i = 0; i < kNumParameters; ++i)
        xml.setAttribute (kAttributes[i], (double) m_values[(size_t) i].load());
    copyXmlToBinary (xml, destination);
}

void CReverbProcessor::setStateInformation (const void* data, int size)
{
    const auto xml = ReadStateXml (data, size);
    // Unreadable data or another element keeps the current controls.
    if (xml == nullptr || ! xml->hasTagName ("ReverbSettings"))
        return;
    // The default serves twice, for a missing attribute and for a stored value that is not finite.
    for (int i = 0; i < kNumParameters; ++i)
        m_values[(size_t) i].store (Control (xml->getDoubleAttribute (kAttributes[i], kReadDefaults[i]), kReadDefaults[i]));
    m_changed.store (true);
}

juce::PluginDescription CReverbProcessor::Describe()
{
    juce::PluginDescription d;
    FillInternalDescription (d, "Reverb", "Internal Reverb");
    return d;
}

void CReverbProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = Describe();
}
