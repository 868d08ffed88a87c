/*
 * Draws and handles three kinds of juce slider: one with a groove, an image thumb and a value
 * bubble during a hover, a round knob, and a pill filled up to its value. The first paints through
 * its own look, the other two in paint. Bubble, wheel and reset handling goes through SliderRules,
 * and a change of a CAESlider's value refreshes its bubble in valueChanged.
 */
#include "controls/CAESlider.h"
#include "controls/CBubble.h"
#include "controls/CTheme.h"

// Shared by all sliders with this look; until a valid image is assigned, the groove is drawn
// without a thumb.
juce::Image CAESlider::sThumbImage;

namespace
{
const juce::Colour kLightGrey (0xFFD3D3D3u);
} // namespace

void CAESlider::CSliderLook::drawLinearSliderBackground (juce::Graphics& g, int, int, int width, int, float, float,
                                                         float, const juce::Slider::SliderStyle, juce::Slider& s)
{
    // The groove is 4 pixels wide, centred, and runs from 5 pixels below the top to 6 above the
    // bottom: a width of 30 and a height of 100 give x 13 to 17 and y 5 to 94.
    const juce::Rectangle<int> r (width / 2 - 2, 5, 4, s.getHeight() - 11);
    g.setColour (s.isEnabled() ? juce::Colours::black : CTheme::kGrey.darker (0.3f));
    g.fillRect (r);
    g.setColour (CTheme::kDarkGrey);
    g.drawRect (r, 1);
    g.setColour (CTheme::kGrey.withAlpha (0.3f));
    g.drawVerticalLine (r.getX() + 4, (float) (r.getY() + 1), (float) r.getBottom());
    g.drawHorizontalLine (r.getY() + r.getHeight(), (float) (r.getX() + 1), (float) r.getRight());
}

void CAESlider::CSliderLook::drawLinearSliderThumb (juce::Graphics& g, int x, int, int, int, float sliderPos, float,
                                                    float, const juce::Slider::SliderStyle, juce::Slider& s)
{
    if (! CAESlider::sThumbImage.isValid())
        return;
    g.setOpacity (s.isEnabled() ? 1.0f : 0.85f);
    // The position is cut to a whole pixel before 11 is taken off: 50.7 puts the image's top at
    // 39.
    g.drawImageAt (CAESlider::sThumbImage, x + 12, (int) sliderPos - 11);
}

CAESlider::CAESlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setLookAndFeel (&m_look);
}

CAESlider::~CAESlider()
{
    // m_look is a member and is destroyed before the juce::Slider base, so the base must let go of
    // it here.
    setLookAndFeel (nullptr);
}

void CAESlider::Setup (juce::Slider::Listener* listener, const char* name, int scheme)
{
    setRange (0.0, 1.0, 0.01);
    // Sent asynchronously, so if this changes the value, the listener added below still hears of
    // it.
    setValue (0.0, juce::sendNotificationAsync);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 100, 12);
    SetColours (scheme);
    addListener (listener);
    setName (name);
    SetCaption (name);
}

void CAESlider::SetColours (int scheme)
{
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000u));
    setColour (juce::Slider::textBoxBackgroundColourId, CTheme::kSilver);
    setColour (juce::Slider::textBoxOutlineColourId, CTheme::kSilver);
    if (scheme == 1)
    {
        setColour (juce::Slider::trackColourId, juce::Colour (0xFF778899u));
        setColour (juce::Slider::thumbColourId, CTheme::kDarkGrey);
    }
    else if (scheme == 0)
    {
        setColour (juce::Slider::trackColourId, CTheme::kGrey.darker (0.1f));
        setColour (juce::Slider::thumbColourId, CTheme::kGrey);
    }
}

void CAESlider::SetCaption (const juce::String& text)
{
    // An empty text keeps the earlier caption rather than clearing it.
    if (text.isEmpty())
        return;
    m_title.setText (text, juce::dontSendNotification);
    m_title.setFont (juce::Font (11.0f));
    m_title.attachToComponent (this, false);
    m_title.setJustificationType (juce::Justification::centredBottom);
    m_title.setColour (juce::Label::textColourId, CTheme::kDarkGrey.darker (0.5f));
}

juce::String CAESlider::GetBubbleString() const
{
    // With a scale of 1, a value of 0.25 reads as -0.25 in mode 1, which counts from the middle of
    // the range, as 25 percent in mode 2, which leaves out the bubble text, and as 0.25 in any
    // other mode.
    const double d = getValue() * m_displayScale;
    if (m_displayMode == 1)
        return m_bubbleText + " " + juce::String (d - 0.5);
    if (m_displayMode == 2)
        return juce::String (d * 100.0) + "%";
    return m_bubbleText + " " + juce::String (d);
}

void CAESlider::SetBubbleText (const juce::String& text)
{
    m_bubbleText = text;
    SliderRules::UpdateBubble (*this, m_bubble.get(), GetBubbleString());
}

void CAESlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    SliderRules::ShowBubble (*this, m_bubble, m_bubblePlacement, getTopLevelComponent(), GetBubbleString());
}

void CAESlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    m_bubble.reset();
}

void CAESlider::mouseUp (const juce::MouseEvent& e)
{
    // The base class ends its drag first; a reset made before that would fall inside the drag.
    juce::Slider::mouseUp (e);
    SliderRules::ResetOnControlClick (*this, e, m_resetValue);
}

void CAESlider::mouseDoubleClick (const juce::MouseEvent&) { setValue (m_resetValue, juce::sendNotificationAsync); }

void CAESlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel move that SliderRules does not take goes to the parent, in the parent's coordinates,
    // so a scrolling container can still use it.
    if (! SliderRules::Wheel (*this, e, wheel))
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void CAESlider::valueChanged() { SliderRules::UpdateBubble (*this, m_bubble.get(), GetBubbleString()); }

void CAESlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
}

void CAEKnob::paint (juce::Graphics& g)
{
    // The width alone sets the dial's size: at 40 wide, b is 36 and the centre c is 20 both across
    // and down.
    const int w = getWidth(), h = getHeight(), b = w - 4;
    const float pi = juce::MathConstants<float>::pi;
    const float p = (float) valueToProportionOfLength (getValue());
    g.setGradientFill (juce::ColourGradient (CTheme::kSilver.darker (0.2f), 0.0f, 0.0f, juce::Colours::black, 0.0f,
                                             (float) (h - 4), false));
    g.fillEllipse (1.0f, 2.0f, (float) (b + 1), (float) (b + 1));
    g.setColour (juce::Colour (0xFF4682B4u).brighter (0.5f));
    g.drawEllipse (4.0f, 4.0f, (float) (b - 4), (float) (b - 4), 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (2.0f, 2.0f, (float) b, (float) b, 1.5f);

    const float c = (float) b / 2.0f + 2.0f;
    g.setColour (CTheme::kGrey.darker (0.2f));
    for (int i = 0; i <= 10; ++i)
    {
        // Transforms add up, so the state is restored after each tick; otherwise a tick would be
        // turned on top of the rotations before it.
        juce::Graphics::ScopedSaveState state (g);
        // Angles run clockwise from straight up: tick 0 stands at 216 degrees, tick 5 at 360 (the
        // top) and tick 10 at 504, which is 144. That leaves a gap of 72 degrees at the bottom.
        g.addTransform (juce::AffineTransform::rotation (1.2f * pi + 1.6f * pi * (float) i / 10.0f, c, c));
        g.drawVerticalLine ((int) c, -0.5f, 1.0f);
    }
    g.setColour (kLightGrey);
    juce::Graphics::ScopedSaveState state (g);
    // The same sweep as the ticks, so proportion 0 points at the first tick and 1 at the last.
    g.addTransform (juce::AffineTransform::rotation (1.2f * pi + 1.6f * pi * p, c, c));
    g.drawLine (c, c, c, c - (float) (w / 3) - 2.0f, 2.0f);
}

CAEPillSlider::CAEPillSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setDoubleClickReturnValue (true, -1.0);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setPopupDisplayEnabled (true, false, nullptr);
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000u));
    setColour (juce::Slider::trackColourId, CTheme::kGrey);
    setColour (juce::Slider::thumbColourId, CTheme::kGrey);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFFE0E0E0u));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xFFE0E0E0u));
}

void CAEPillSlider::SetDoubleClickValue (double v)
{
    m_resetValue = (int) v;
    setDoubleClickReturnValue (true, v);
}

void CAEPillSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    SliderRules::ResetOnControlClick (*this, e, m_resetValue);
}

void CAEPillSlider::mouseDoubleClick (const juce::MouseEvent&) { setValue (m_resetValue, juce::sendNotificationAsync); }

void CAEPillSlider::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> r (0.0f, 0.0f, (float) w, (float) h);
    juce::Font font = g.getCurrentFont();
    if (m_bActive)
    {
        g.setGradientFill (juce::ColourGradient (CTheme::Colour (5).withAlpha (0.7f), 0.0f, 0.0f,
                                                 CTheme::Colour (6).withAlpha (0.7f), 0.0f, (float) h, false));
        g.fillRoundedRectangle (r, 3.0f);
        font = font.withHeight (12.0f).boldened();
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, CTheme::kGrey, 0.0f, (float) h, false));
        g.fillRoundedRectangle (r, 3.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, CTheme::kDarkGrey, 0.0f, (float) h, false));
        g.drawRoundedRectangle (r, 3.0f, 1.5f);
        font = font.withHeight (10.0f);
    }
    const double pMin = getPositionOfValue (getMinimum()), pMax = getPositionOfValue (getMaximum());
    // A ratio of positions, not of values, so it follows any skew of the range. Equal end
    // positions would divide by zero and give an empty bar instead.
    const double f = pMax != pMin ? (getPositionOfValue (getValue()) - pMin) / (pMax - pMin) : 0.0;
    const int barH = juce::jmax (0, h - 3) + (m_bActive ? 1 : 0);
    g.setColour (juce::Colour ((juce::uint8) 0, (juce::uint8) 74, (juce::uint8) 127));
    // Two pixels come off the filled width: 100 wide at half way gives 48, and at the minimum the
    // clamp holds it at 0.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, (int) ((double) w * f) - 2), (float) barH, 2.0f);

    g.setFont (font);
    g.setColour (kLightGrey);
    const juce::String text = getName().isNotEmpty() ? getName() : juce::String (getValue());
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
