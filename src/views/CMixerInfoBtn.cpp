/*
 * Paints a shaded, rounded button face with its label. A filter takes its colours from its own
 * toggle state, while the mode switch reads the mixer view's mode and highlights the matching
 * half.
 */
#include "views/CMixerInfoBtn.h"
#include "views/CMixerView.h"

void CMixerInfoBtn::paintButton (juce::Graphics& g, bool, bool)
{
    const auto b = getLocalBounds();
    const bool on = getToggleState() || m_kind == kMode;
    static const juce::Colour fills[4] = { juce::Colours::darkgrey, juce::Colours::steelblue, juce::Colours::green,
                                           juce::Colours::red };
    const juce::Colour text = on ? juce::Colours::black : juce::Colours::darkgrey;
    const juce::Colour fill = on ? fills[juce::jlimit (0, 3, m_kind)] : juce::Colours::grey;
    const auto face = b.toFloat().reduced (1.0f);
    const float h = (float) getHeight();
    // Without a mixer view the switch shows MIDI.
    const bool midi = gMixerView == nullptr || gMixerView->m_midiMode;
    const auto half = midi ? b.withWidth (b.getWidth() / 2) : b.withLeft (b.getWidth() / 2);
    if (m_kind == kMode)
    {
        // The whole face is painted grey for the inactive half. The clip then limits the coloured
        // face below to the active half, which keeps its rounded outer corners: on a switch 100
        // wide, MIDI colours x 0 to 50.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, -4.0f, juce::Colours::darkgrey, 0.0f, h - 4.0f, false));
        g.fillRoundedRectangle (face, 3.0f);
        g.saveState();
        g.reduceClipRegion (half);
    }
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, -4.0f, fill, 0.0f, h - 4.0f, false));
    g.fillRoundedRectangle (face, 3.0f);
    // The clip has to go before the outline and labels are drawn, or they would be cut off at the
    // middle.
    if (m_kind == kMode)
        g.restoreState();
    g.setColour (juce::Colours::darkgrey.darker (0.2f));
    g.drawRoundedRectangle (b.toFloat(), 3.0f, 1.5f);
    g.setFont (g.getCurrentFont().boldened());
    if (m_kind == kMode)
    {
        const auto left = b.withWidth (b.getWidth() / 2), right = b.withLeft (b.getWidth() / 2);
        g.setColour (midi ? juce::Colours::black : juce::Colours::darkgrey);
        g.drawText (TRANS ("MIDI"), left, juce::Justification::centred, false);
        g.setColour (midi ? juce::Colours::darkgrey : juce::Colours::black);
        g.drawText (TRANS ("Audio"), right, juce::Justification::centred, false);
        return;
    }
    static const char* const names[3] = { "Tracks", "Groups", "Effects" };
    g.setColour (text);
    g.drawText (TRANS (names[juce::jlimit (0, 2, m_kind)]), b, juce::Justification::centred, false);
}
