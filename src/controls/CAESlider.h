#pragma once
#include <memory>
#include <cstdint>
#include "controls/CSlider.h"

// The effect editors' and video view's vertical fader: a caption above it, a bubble once
// the owner sets a placement, and its own thumb image.
class CAESlider : public juce::Slider
{
public:
    class CSliderLook : public juce::LookAndFeel_V2
    {
    public:
        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                         juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle,
                                    juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override { return 11; }
    };

    CAESlider();
    ~CAESlider() override;

    // Range 0-1 step 0.01, value 0, no text box, colours by scheme, listener, name and caption.
    void Setup (juce::Slider::Listener* listener, const char* name, int scheme);
    void SetColours (int scheme);
    void SetCaption (const juce::String& text);
    void SetBubbleText (const juce::String& text);
    juce::String GetBubbleString() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void valueChanged() override;
    void parentHierarchyChanged() override;

    // The thumb picture the main view loads at start-up.
    static juce::Image sThumbImage;

    int32_t m_displayMode = 0;     // 0 scaled value, 1 scaled value - 0.5, 2 percentage
    int32_t m_bubblePlacement = 0;
    double m_resetValue = 0.75;
    juce::String m_bubbleText;
    double m_displayScale = 1.0;
    juce::Label m_title;
    CSliderLook m_look;
    std::unique_ptr<CBubble> m_bubble;
};

class CAEKnob : public CAESlider
{
public:
    CAEKnob() { setSliderStyle (juce::Slider::RotaryVerticalDrag); }
    void paint (juce::Graphics& g) override;
};

// A bar-shaped slider showing its name (or value) over a filled value bar.
class CAEPillSlider : public juce::Slider
{
public:
    CAEPillSlider();
    void SetDoubleClickValue (double v);
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int32_t m_resetValue = -1;
    bool m_bActive = false;
};
