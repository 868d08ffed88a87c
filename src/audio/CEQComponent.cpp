/*
 * Shows the equalizer's fifteen controls as knobs and draws its five bands as peaks on a line. A
 * moved knob reaches sliderValueChanged, which stores the value in the processor and asks for a
 * repaint; paint then reads the values back from the processor, so the picture shows what was
 * stored. The sketch is symbolic and is not computed from the filter coefficients.
 */
#include "audio/CEQComponent.h"
#include "audio/CEQProcessor.h"

CEQComponent::CEQComponent (CEQProcessor& owner) : juce::AudioProcessorEditor (owner), m_processor (owner)
{
    setSize (460, 332);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 0; i < (int) m_knobs.size(); ++i)
    {
        auto& k = m_knobs[(size_t) i];
        const int band = i / 3, control = i % 3;
        k.Setup (this, "", 1);
        // The knobs of a band stand under each other in an 84-pixel column: knob 7 is band 2,
        // control 1, and lands at x 194, y 246. The 84 equals paint's l at width 460, (460 - 40) /
        // 5, so a new width means changing both.
        k.setBounds (20 + 84 * band + 6, 210 + 36 * control, 30, 30);
        k.setSliderStyle (juce::Slider::Rotary);
        k.setRange (0.0, 1.0, 0.005);
        addAndMakeVisible (k);
        // Asynchronous, so a listener hears of it from the message loop and not in the middle of
        // this constructor.
        k.setValue (m_processor.getParameter (i), juce::sendNotificationAsync);
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

CEQComponent::~CEQComponent()
{
    for (auto& k : m_knobs)
        k.removeListener (this);
}

void CEQComponent::sliderValueChanged (juce::Slider* slider)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 0; i < (int) m_knobs.size(); ++i)
        if (slider == &m_knobs[(size_t) i])
            m_processor.setParameter (i, (float) slider->getValue());
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    repaint();
}

void CEQComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), l = (w - 40) / 5;
    g.setColour (juce::Colours::silver);
    g.fillRect (0, 0, w, 30);
    const juce::Point<float> centre ((float) w / 2.0f, (float) h / 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (9, 9, 29), centre, juce::Colour (29, 29, 45), centre, true));
    g.fillRect (0, 30, w, h - 30);
    g.setColour (juce::Colours::skyblue);
    g.drawRect (20, 46, w - 40, 130, 1);
    g.drawHorizontalLine (111, 20.0f, (float) (w - 20));
    g.setFont (juce::Font (11.0f, juce::Font::bold));

    juce::Path sketch;
    sketch.startNewSubPath (21.0f, 111.0f);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int b = 0; b < CEQProcessor::kNumBands; ++b)
    {
        const float f = m_processor.getParameter (3 * b), q = m_processor.getParameter (3 * b + 1),
                    gain = m_processor.getParameter (3 * b + 2);
        g.setColour (juce::Colours::silver.withAlpha (0.75f));
        g.drawRect (20 + b * l, 190, l + 1, 130, 1);
        // Frequency moves the peak up to 15 pixels either side of the column's middle, and Q sets
        // how far its feet spread. Band 0 with f 1, q 0.5 and gain 0.75 has x 62 + 15 = 77, feet
        // at 62 and 92, and top 111 - 12.5 = 98.5.
        const float x = (float) (20 + b * l + (l + 1) / 2) + (f - 0.5f) * 30.0f;
        const float top = 111.0f - 50.0f * (gain - 0.5f);
        sketch.lineTo (x - 30.0f * q, 111.0f);
        sketch.lineTo (x, top);
        sketch.lineTo (x + 30.0f * q, 111.0f);
        g.fillEllipse (x - 3.0f, top - 3.0f, 6.0f, 6.0f);

        g.setColour (juce::Colours::white);
        g.drawSingleLineText (CEQProcessor::BandName (b), 20 + b * l + l / 2, 202, juce::Justification::horizontallyCentred);
        const juce::String captions[] = { "Freq", "Q", "Gain" };
        const juce::String values[] = { CEQProcessor::FrequencyText (f), juce::String (q, 1), juce::String (gain, 1) };
        for (int k = 0; k < 3; ++k)
        {
            const auto knob = m_knobs[(size_t) (3 * b + k)].getBounds();
            // Halfway between the knob's right edge and the column's: for band 0, (56 + 104) / 2 =
            // 80.
            const int mid = (knob.getRight() + 20 + (b + 1) * l) / 2;
            g.drawSingleLineText (captions[k], mid, knob.getY() + 10, juce::Justification::horizontallyCentred);
            g.drawSingleLineText (values[k], mid, knob.getY() + 24, juce::Justification::horizontallyCentred);
        }
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    sketch.lineTo ((float) (w - 21), 111.0f);
    g.setColour (juce::Colours::white);
    g.strokePath (sketch, juce::PathStrokeType (1.0f));
}
