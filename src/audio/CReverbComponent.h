#pragma once
#include <array>
#include <juce_audio_processors/juce_audio_processors.h>
#include "controls/CAESlider.h"
#include "controls/CMenuButton.h"

class CReverbProcessor;

// The reverb's editor: a picture, five horizontal sliders (damping, room size, stereo width,
// dry, wet) and a button naming the preset the room size is nearest to. It writes to the
// reverb only through setParameter. Message thread.
class CReverbComponent : public juce::AudioProcessorEditor,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Button::Listener
{
public:
    explicit CReverbComponent (CReverbProcessor& owner);
    ~CReverbComponent() override;

    void paint (juce::Graphics& g) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // The preset button: a menu of the eleven presets; preset k (from 0) sets room size k / 10.
    void buttonClicked (juce::Button* button) override;

    // The preset name the button shows for a room size: index trunc((size + 0.01) x 10).
    static juce::String PresetNameFor (double roomSize);
    // The picture over the controls: the resource "Reverb_png", or one drawn here (350 x 150).
    static juce::Image HeaderImage();

    // damping, room size, width, dry, wet: in the order they are laid out
    std::array<CAESlider, 5> m_sliders;
    CMenuButton m_preset;

private:
    CReverbProcessor& m_processor;
    juce::Image m_image;
};
