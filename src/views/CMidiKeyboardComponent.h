#pragma once
#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard: the framework's keyboard with a key-width menu on the right button
// and middle C (note 60) tinted.
class CMidiKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    static constexpr int kMiddleC = 60;

    explicit CMidiKeyboardComponent (juce::MidiKeyboardState& state);

    bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e) override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    using juce::MidiKeyboardComponent::getWhiteNoteText;
};
