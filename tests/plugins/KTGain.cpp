// "KT Gain": a VST3 effect the tests insert. It multiplies its input by "Gain", a linear factor
// 0..1 kept in its state, and has its own 200 x 100 editor with one slider.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// One float parameter links all parts of this effect: the editor's slider changes it through an
// attachment, processBlock multiplies the samples by it, and the state calls write and read it as
// XML. The processor creates the parameter in its constructor and passes it to each editor by
// reference, so an editor must not outlive its processor.
class KTGainProcessor;

class KTGainEditor final : public juce::AudioProcessorEditor
{
public:
    KTGainEditor(juce::AudioProcessor& p, juce::RangedAudioParameter& gain)
        : AudioProcessorEditor(p), attachment(gain, slider)
    {
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 80, 20);
        addAndMakeVisible(slider);
        // Setting the size calls resized, which places the slider 10 pixels in from each edge: 180
        // x 80.
        setSize(200, 100);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
    void resized() override { slider.setBounds(getLocalBounds().reduced(10)); }

private:
    juce::Slider slider;
    // Declared after the slider so that it is built later and destroyed earlier; it holds a
    // reference to the slider throughout.
    juce::SliderParameterAttachment attachment;
};

class KTGainProcessor final : public juce::AudioProcessor
{
public:
    KTGainProcessor()
        : AudioProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter takes ownership, so the plain pointer stays valid as long as the processor
        // and must not be deleted here.
        addParameter(gain = new juce::AudioParameterFloat(juce::ParameterID("gain", 1), "Gain",
                                                          0.0f, 1.0f, 1.0f));
    }

    const juce::String getName() const override { return "KT Gain"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new KTGainEditor(*this, *gain); }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The factor is read once per block and applied in place to every channel, so a change
        // takes effect at the next block.
        buffer.applyGain(gain->get());
    }

    void getStateInformation(juce::MemoryBlock& dest) override
    {
        juce::XmlElement xml("KTGain");
        xml.setAttribute("gain", (double)gain->get());
        copyXmlToBinary(xml, dest);
    }
    void setStateInformation(const void* data, int size) override
    {
        // Data that cannot be read or has another tag leaves the gain alone. A missing attribute
        // gives 1, and values out of range are clamped: 1.7 becomes 1.
        if (auto xml = getXmlFromBinary(data, size); xml != nullptr && xml->hasTagName("KTGain"))
            *gain = (float)juce::jlimit(0.0, 1.0, xml->getDoubleAttribute("gain", 1.0));
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KTGainProcessor(); }
