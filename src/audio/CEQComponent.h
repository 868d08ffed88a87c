#pragma once
#include <array>
#include <juce_audio_processors/juce_audio_processors.h>
#include "controls/CAESlider.h"

class CEQProcessor;

// The equalizer's editor (460 x 332): a sketch of the five bands over their columns, each
// with a frequency, a Q and a gain knob. It writes only through setParameter. Message thread.
class CEQComponent : public juce::AudioProcessorEditor, public juce::Slider::Listener, public juce::ComboBox::Listener
{
public:
    explicit CEQComponent (CEQProcessor& owner);
    ~CEQComponent() override;

    void paint (juce::Graphics& g) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    // knob 3b + k: band b, k 0 frequency, 1 Q, 2 gain
    std::array<CAEKnob, 15> m_knobs;

private:
    CEQProcessor& m_processor;
};
