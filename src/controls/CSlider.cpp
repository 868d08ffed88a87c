/*
 * Gives sliders a hover bubble, a reset value and a stepping wheel, and paints the rotary variant.
 * The shared rules are free functions on a plain juce::Slider, so a slider of another class can
 * use them with its own bubble pointer. Entering the slider creates the bubble, value and text
 * changes refresh it, and leaving destroys it. A null bubble pointer means that none is shown, and
 * refreshes are then skipped.
 */
#include "controls/CSlider.h"
#include <memory>
#include "controls/CBubble.h"
#include "controls/CTheme.h"

// A SafePointer turns null when its component is deleted, so mouseEnter then falls back to the
// top-level component instead of using a dead view.
juce::Component::SafePointer<juce::Component> CSlider::sBubbleParent;

namespace SliderRules
{
bool Wheel (juce::Slider& s, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto m = e.mods;
    if (m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown())
        return false;
    // Just the sign of deltaY counts, not its size: with an interval of 0.5 a step up takes 3 to
    // 3.5. setValue keeps the result inside the slider's range. A purely horizontal movement
    // changes nothing but still counts as handled.
    if (wheel.deltaY > 0)
        s.setValue (s.getValue() + s.getInterval(), juce::sendNotification);
    else if (wheel.deltaY < 0)
        s.setValue (s.getValue() - s.getInterval(), juce::sendNotification);
    return true;
}

void UpdateBubble (juce::Slider& s, CBubble* bubble, const juce::String& text)
{
    if (bubble == nullptr)
        return;
    bubble->m_text = text;
    bubble->setPosition (&s);
    bubble->repaint();
}

void ShowBubble (juce::Slider& s, std::unique_ptr<CBubble>& bubble, int placement, juce::Component* parent,
                 const juce::String& text)
{
    // A bubble that already exists is kept, so a repeated enter does not build a second one.
    if (bubble != nullptr || placement == 0 || parent == nullptr)
        return;
    bubble = std::make_unique<CBubble> (&s);
    bubble->setAlwaysOnTop (true);
    // The parent only displays the bubble. The unique_ptr owns it, and resetting that pointer also
    // takes the bubble out of its parent, as a component's destructor does.
    parent->addAndMakeVisible (bubble.get());
    bubble->setAllowedPlacement (placement);
    UpdateBubble (s, bubble.get(), text);
}

void ResetOnControlClick (juce::Slider& s, const juce::MouseEvent& e, double resetValue)
{
    // Listeners are told asynchronously, after the mouse handling that led here has returned.
    if (e.mods.isCtrlDown())
        s.setValue (resetValue, juce::sendNotificationAsync);
}
} // namespace SliderRules

// No slider of the program shows a text box: the framework's default one would be made and
// dropped again at each colour and style change.
CSlider::CSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setColour (juce::Slider::thumbColourId, juce::Colour (0xFF808080u));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00FFFFFFu));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00FFFFFFu));
}

CSlider::~CSlider() = default;

void CSlider::SetDoubleClickValue (double v)
{
    // Kept here as well as in the framework, because this class's double-click and Control-click
    // handlers both read m_dblClickValue.
    m_dblClickValue = v;
    setDoubleClickReturnValue (true, v);
}

juce::String CSlider::GetBubbleString() const
{
    // The suffix must bring its own space: text "Gain", value 2.5 and suffix " dB" give "Gain 2.5
    // dB".
    return m_bubbleText + " " + juce::String (getValue()) + getTextValueSuffix();
}

void CSlider::SetBubbleText (const juce::String& text)
{
    m_bubbleText = text;
    SliderRules::UpdateBubble (*this, m_bubble.get(), GetBubbleString());
}

void CSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    juce::Component* parent = sBubbleParent.getComponent();
    SliderRules::ShowBubble (*this, m_bubble, m_bubblePlacement, parent != nullptr ? parent : getTopLevelComponent(),
                             GetBubbleString());
}

void CSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    m_bubble.reset();
}

void CSlider::mouseUp (const juce::MouseEvent& e)
{
    // The base class finishes its drag first, so that the reset value is the last one set.
    juce::Slider::mouseUp (e);
    SliderRules::ResetOnControlClick (*this, e, m_dblClickValue);
}

void CSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue (m_dblClickValue, juce::sendNotificationAsync);
}

void CSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! SliderRules::Wheel (*this, e, wheel))
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void CSlider::valueChanged()
{
    SliderRules::UpdateBubble (*this, m_bubble.get(), GetBubbleString());
}

// Angles are in radians, clockwise from the top. The travel starts at 1.2 pi (216 degrees, lower
// left) and spans 1.6 pi, ending at 2.8 pi (lower right). A proportion p of 0.25 gives 1.6 pi, and
// 0.5 gives 2 pi, straight up.
void CKnob::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float pi = juce::MathConstants<float>::pi;
    const float p = (float) valueToProportionOfLength (getValue());
    const float a = 1.2f * pi + 1.6f * pi * p;

    juce::Path shadow;
    shadow.addEllipse (3.0f, 3.0f, (float) (w - 6), (float) (h - 6));
    juce::DropShadow().drawForPath (g, shadow);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF808080u).darker (0.2f), 0.0f, 5.0f,
                                             juce::Colours::black.brighter (0.1f), 0.0f, (float) (h - 5), false));
    g.fillEllipse (5.0f, 5.0f, (float) (w - 10), (float) (h - 10));

    const int r = juce::jmin (w / 2, h / 2) - 2;
    const float cx = (float) (w / 2), cy = (float) (h / 2), rf = (float) r;
    juce::Path track;
    // The outer arc runs forward and the inner one back without starting a new sub-path, so
    // closing the path makes a band rather than two separate arcs.
    track.addCentredArc (cx, cy, rf, rf, 0.0f, 1.2f * pi, 2.8f * pi, true);
    track.addCentredArc (cx, cy, rf * 0.85f, rf * 0.85f, 0.0f, 2.8f * pi, 1.2f * pi, false);
    track.closeSubPath();
    g.setColour (CTheme::Colour (67).darker (0.6f));
    g.fillPath (track);
    g.setColour (juce::Colours::black);
    g.strokePath (track, juce::PathStrokeType (0.5f));

    float from = 1.2f * pi, to = a;
    bool draw = true;
    // The band grows from the top, 2 pi, towards the value, and its ends are ordered so that from
    // is the smaller: p = 0.25 fills 1.6 pi to 2 pi, p = 0.75 fills 2 pi to 2.4 pi. At exactly 0.5
    // there is nothing to fill.
    if (m_bBipolar)
    {
        if (p < 0.5f)
            from = a, to = 2.0f * pi;
        else if (p > 0.5f)
            from = 2.0f * pi, to = a;
        else
            draw = false;
    }
    if (draw && to > from)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, rf, rf, 0.0f, from, to, true);
        value.addCentredArc (cx, cy, rf * 0.85f, rf * 0.85f, 0.0f, to, from, false);
        value.closeSubPath();
        g.setColour (CTheme::Colour (67));
        g.fillPath (value);
    }

    const float c = (float) ((w - 12) / 2 + 6);
    g.setColour (juce::Colour (0xFFD3D3D3u));
    // The pointer is drawn straight up and the transform turns it by a; the saved state keeps that
    // rotation from reaching later drawing on g.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::rotation (a, c, c));
    g.drawLine (c, c, c, c - (float) ((h - 12) / 3) - 2.0f, 1.5f);
}
