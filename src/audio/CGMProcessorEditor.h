/*
 * Declares a panel whose slider and timer callbacks are empty, so neither a moved slider nor a
 * tick changes anything in the owner.
 */
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

// The GM Player's editor: a panel whose controls are not connected to anything.
class CGMProcessorEditor : public juce::AudioProcessorEditor, public juce::Slider::Listener, public juce::Timer
{
public:
    explicit CGMProcessorEditor (juce::AudioProcessor& owner);
    ~CGMProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override {}
    void sliderValueChanged (juce::Slider*) override {}

private:
    juce::Label m_info;
    juce::Label m_gainLabel { {}, "Throughput level:" };
    juce::Label m_delayLabel { {}, "Delay:" };
    juce::Slider m_gain { "gain" };
    juce::Slider m_delay { "delay" };
    // Null until the constructor makes it; it then holds a pointer to m_limits, which bounds the
    // dragged size.
    std::unique_ptr<juce::ResizableCornerComponent> m_resizer;
    juce::ComponentBoundsConstrainer m_limits;
};
