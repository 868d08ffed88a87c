#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <cstdint>

class CBubble;

// The program's slider: a value bubble while the mouse is over it, a reset value for a
// double click or Control-click, one interval per wheel step (with a modifier held the
// wheel goes to the parent instead).
class CSlider : public juce::Slider
{
public:
    CSlider();
    ~CSlider() override;

    void SetDoubleClickValue (double v);
    void SetBubbleText (const juce::String& text);
    juce::String GetBubbleString() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void valueChanged() override;

    // Where bubbles are shown (the main view); the top-level component when null.
    static juce::Component::SafePointer<juce::Component> sBubbleParent;

    double m_dblClickValue = 0.0;
    juce::String m_bubbleText;
    int32_t m_bubblePlacement = 3; // 1 above, 2 below, 4 left, 8 right; 0 no bubble
    std::unique_ptr<CBubble> m_bubble;
};

// A rotary CSlider with an arc from lower left to lower right; bipolar knobs grow from
// the top centre.
class CKnob : public CSlider
{
public:
    CKnob() { setSliderStyle (juce::Slider::RotaryVerticalDrag); }
    void paint (juce::Graphics& g) override;
    bool m_bBipolar = false;
};

// Wheel, reset and bubble rules shared by the slider kinds.
namespace SliderRules
{
// Handles a wheel event on s; returns false when it must go to the parent (a modifier held).
bool Wheel (juce::Slider& s, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);
void ShowBubble (juce::Slider& s, std::unique_ptr<CBubble>& bubble, int placement, juce::Component* parent,
                 const juce::String& text);
void UpdateBubble (juce::Slider& s, CBubble* bubble, const juce::String& text);
// After the slider's own mouse-up: a Control-click puts it back to its reset value.
void ResetOnControlClick (juce::Slider& s, const juce::MouseEvent& e, double resetValue);
} // namespace SliderRules
