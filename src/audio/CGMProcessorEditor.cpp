/*
 * Lays out a gradient panel with two sliders, their captions and a resize corner. The constructor
 * builds the children and then sets the size, which calls resized() to place them; the sliders and
 * the 50 ms timer report to empty callbacks.
 */
#include "audio/CGMProcessorEditor.h"

CGMProcessorEditor::CGMProcessorEditor (juce::AudioProcessor& owner) : juce::AudioProcessorEditor (owner)
{
    addAndMakeVisible (m_info);
    m_info.setColour (juce::Label::textColourId, juce::Colours::blue);
    for (auto* s : { &m_gain, &m_delay })
    {
        addAndMakeVisible (*s);
        s->addListener (this);
    }
    // With false the label sits above its slider and follows it, so resized() does not place the
    // labels.
    m_gainLabel.attachToComponent (&m_gain, false);
    m_delayLabel.attachToComponent (&m_delay, false);
    m_gainLabel.setFont (juce::Font (11.0f));
    m_delayLabel.setFont (juce::Font (11.0f));
    m_resizer = std::make_unique<juce::ResizableCornerComponent> (this, &m_limits);
    addAndMakeVisible (*m_resizer);
    m_limits.setSizeLimits (150, 150, 800, 300);
    setSize (200, 15);
    startTimer (50);
}

CGMProcessorEditor::~CGMProcessorEditor()
{
    stopTimer();
}

void CGMProcessorEditor::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::grey, 0.0f,
                                             (float) getHeight(), false));
    g.fillAll();
}

void CGMProcessorEditor::resized()
{
    // The children keep fixed places; only the resize corner moves with the panel's size.
    m_info.setBounds (10, 4, 400, 25);
    m_gain.setBounds (20, 60, 150, 40);
    m_delay.setBounds (200, 60, 150, 40);
    if (m_resizer != nullptr)
        m_resizer->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);
}
