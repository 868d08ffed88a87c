/*
 * Filters up to two channels through five IIR bands each, driven by fifteen control values of
 * 0..1. setParameter, which the constructor and state loading also use, only stores a value and
 * raises m_changed; ApplyControls later turns the values into Hz and coefficients in m_bands.
 * processBlock does this at the start of a block when the flag is up, and prepareToPlay does it
 * for a new rate. The bands are not atomic, so ApplyControls must not run while a block is being
 * filtered.
 */
#include "audio/CEQProcessor.h"
#include <cmath>
#include "audio/CEQComponent.h"

namespace
{
// frequency, Q, gain per band: the pass bands open, shelf and peak flat
constexpr float kDefaults[CEQProcessor::kNumParameters] = {
    1.0f, 0.5f, 0.75f,                 // low-pass at 20 kHz
    0.0f, 0.5f, 0.75f,                 // high-pass at 20 Hz
    4000.0f / 20000.0f, 0.5f, 0.75f,   // low shelf
    8000.0f / 20000.0f, 0.5f, 0.75f,   // high shelf
    12000.0f / 20000.0f, 0.5f, 0.75f,  // peak
};
const char* const kBandNames[] = { "Low Pass", "High Pass", "Low Shelf", "High Shelf", "Peak" };
const char* const kControlNames[] = { "Frequency", "Q", "Gain" };

// Control 0 gives Q 0.1, the default 0.5 gives 1.05 and 1 gives 2, so Q does not reach zero.
float QOf (float value) { return 0.1f + 1.9f * value; }
} // namespace

// At 44100 Hz the upper limit is 19845 Hz, so the low-pass default of 20000 Hz is set at 19845; at
// 48000 Hz the limit is 21600 and 20000 stands.
void TEQBand::Update()
{
    // Below Nyquist, or the coefficients would not be stable.
    const double f = juce::jlimit (10.0, sampleRate * 0.45, (double) frequency);
    switch (type)
    {
        // Types 0 and 1 take the frequency alone; their Q and gain values are stored but do not
        // shape the filter.
        case 0: filter.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, f)); break;
        case 1: filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, f)); break;
        case 2: filter.setCoefficients (juce::IIRCoefficients::makeLowShelf (sampleRate, f, QOf (q), juce::Decibels::decibelsToGain (CEQProcessor::GainDb (gain)))); break;
        case 3: filter.setCoefficients (juce::IIRCoefficients::makeHighShelf (sampleRate, f, QOf (q), juce::Decibels::decibelsToGain (CEQProcessor::GainDb (gain)))); break;
        default: filter.setCoefficients (juce::IIRCoefficients::makePeakFilter (sampleRate, f, QOf (q), juce::Decibels::decibelsToGain (CEQProcessor::GainDb (gain)))); break;
    }
}

CEQProcessor::CEQProcessor()
{
    m_sampleRate = 44100.0;
    for (int i = 0; i < 2 * kNumBands; ++i)
    {
        m_bands[(size_t) i].type = i % kNumBands;
        m_bands[(size_t) i].sampleRate = 44100.0;
    }
    // m_params has no initial values of its own, so each must be stored before ApplyControls reads
    // them.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 0; i < kNumParameters; ++i)
        setParameter (i, kDefaults[i]);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    ApplyControls();
}

const char* CEQProcessor::BandName (int type) { return type >= 0 && type < kNumBands ? kBandNames[type] : ""; }

juce::String CEQProcessor::FrequencyText (float value)
{
    const float f = FrequencyOf (value);
    return f >= 1000.0f ? juce::String (f / 1000.0f, 1) + "kHz" : juce::String (f, 1) + "Hz";
}

const juce::String CEQProcessor::getParameterName (int index)
{
    if (index < 0 || index >= kNumParameters)
        return {};
    return juce::String (kBandNames[index / 3]) + " " + kControlNames[index % 3];
}

float CEQProcessor::getParameter (int index)
{
    return index >= 0 && index < kNumParameters ? m_params[(size_t) index].load() : 0.0f;
}

void CEQProcessor::setParameter (int index, float value)
{
    // NaN has to be refused here because jlimit would let it through to the coefficients.
    if (index < 0 || index >= kNumParameters || ! std::isfinite (value))
        return;
    // The value goes in before the flag: the other way round, a block could take the flag, apply
    // the old value and miss the new one.
    m_params[(size_t) index].store (juce::jlimit (0.0f, 1.0f, value));
    m_changed.store (true);
}

void CEQProcessor::ApplyControls()
{
    for (int i = 0; i < 2 * kNumBands; ++i)
    {
        auto& band = m_bands[(size_t) i];
        const int b = i % kNumBands;
        band.frequency = FrequencyOf (m_params[(size_t) (3 * b)].load());
        band.q = m_params[(size_t) (3 * b + 1)].load();
        band.gain = m_params[(size_t) (3 * b + 2)].load();
        // A rate of zero would put the upper frequency limit in Update below the lower one.
        band.sampleRate = m_sampleRate > 0.0 ? m_sampleRate : 44100.0;
        band.Update();
    }
}

void CEQProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    COutputProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    for (auto& band : m_bands)
        band.filter.reset();
    ApplyControls();
    m_changed.store (false);
}

void CEQProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Cleared before the controls are read, so a change that arrives meanwhile raises the flag
    // again and is applied in the next block.
    if (m_changed.exchange (false))
        ApplyControls();
    const int n = buffer.getNumSamples();
    // A mono buffer uses the first five bands only; channels past the second are left as they are.
    for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
        for (int b = 0; b < kNumBands; ++b)
        {
            auto& band = m_bands[(size_t) (c * kNumBands + b)];
            // A flat shelf or peak is skipped: it would only add rounding.
            if (b >= 2 && band.gain == 0.75f)
                continue;
            band.filter.processSamples (buffer.getWritePointer (c), n);
        }
}

juce::AudioProcessorEditor* CEQProcessor::createEditor() { return new CEQComponent (*this); }

void CEQProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement xml ("EQSettings");
    for (int i = 0; i < kNumParameters; ++i)
        xml.setAttribute ("p" + juce::String (i), (double) m_params[(size_t) i].load());
    copyXmlToBinary (xml, destination);
}

void CEQProcessor::setStateInformation (const void* data, int size)
{
    const auto xml = ReadStateXml (data, size);
    if (xml == nullptr || ! xml->hasTagName ("EQSettings"))
        return;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto name = "p" + juce::String (i);
        // a stored value that is not a number takes the control's default
        if (xml->hasAttribute (name))
        {
            const double v = xml->getDoubleAttribute (name);
            // Limited as a double before the cast: 1e300 becomes 1, where a float would overflow
            // and setParameter would ignore it.
            setParameter (i, std::isfinite (v) ? (float) juce::jlimit (0.0, 1.0, v) : kDefaults[i]);
        }
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

juce::PluginDescription CEQProcessor::Describe()
{
    juce::PluginDescription d;
    FillInternalDescription (d, "Equalizer", "Internal Equalizer");
    return d;
}

void CEQProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description = Describe();
}
