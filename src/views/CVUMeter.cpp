/*
 * Turns two linear levels into decibels and draws them as side-by-side bars over a zoned
 * background. SetLevels stores the pair and asks for a repaint; paint later reads it back and
 * works out the rest from the current size. A channel's decibels decide whether its lamp and bar
 * show, and its fraction sets the bar's length and colour.
 */
#include "views/CVUMeter.h"
#include <cmath>

CVUMeter::CVUMeter()
{
    setInterceptsMouseClicks (false, false);
    // JUCE does not paint what lies behind an opaque component, so paint has to cover the full
    // bounds.
    setOpaque (true);
}

// The cut at 0.001 keeps zero and negative input away from log10 and meets the floor without a
// jump, as 20 * log10 (0.001) is -60.
float CVUMeter::ToDecibels (float level) { return level > 0.001f ? 20.0f * std::log10 (level) : -60.0f; }

float CVUMeter::BarFraction (float level)
{
    const float db = ToDecibels (level);
    // -60 dB gives 0 and -30 dB gives 0.5; levels above full scale stay at 1.
    return db < 0.0f ? db / 60.0f + 1.0f : 1.0f;
}

bool CVUMeter::SetLevels (float left, float right)
{
    if (left == m_levelL && right == m_levelR)
        return false;
    m_levelL = left;
    m_levelR = right;
    repaint();
    return true;
}

void CVUMeter::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), w1 = w - 1, h1 = h - 1;
    g.setGradientFill (juce::ColourGradient (juce::Colours::grey.darker (0.1f), 0.0f, 0.0f,
                                             juce::Colours::grey.darker (0.3f), 0.0f, (float) h1, false));
    g.fillRect (0, 0, w, h);
    const float dbL = ToDecibels (m_levelL), dbR = ToDecibels (m_levelR);
    const float fracL = BarFraction (m_levelL), fracR = BarFraction (m_levelR);
    const float clip = ClipZone (h);

    // Each zone is filled from its top edge down to the bottom, so the order matters: a later,
    // lower zone covers part of the one before.
    g.fillAll (juce::Colour (69, 45, 0));
    g.setColour (juce::Colour (90, 77, 0));
    const int olive = (int) (0.16f * (float) h1);
    g.fillRect (0, olive, w, h - olive);
    g.setColour (juce::Colour (40, 69, 0));
    const int green = (int) (0.5f * (float) h1);
    g.fillRect (0, green, w, h - green);

    g.setColour (juce::Colours::grey.withAlpha (0.5f));
    if (h1 >= 4)
        for (int y = 3; y < h1; y += 3)
            g.drawHorizontalLine (y, 1.0f, (float) (w - 2));

    g.setColour (juce::Colours::black);
    const int mid = (int) (0.5f * (float) w);
    g.drawVerticalLine (mid - 1, 0.0f, (float) h1);
    g.drawRect (0, 0, w, h, 1);
    g.drawLine (0.0f, 1.0f, (float) w1, 1.0f, 3.0f);
    g.setColour (juce::Colours::grey.brighter (0.2f));
    g.drawHorizontalLine (h1, 1.0f, (float) (w - 1));
    g.setColour (juce::Colours::darkgrey.darker (0.5f));
    g.drawVerticalLine (w - 1, 0.0f, (float) h);

    // The clip zone and 4 pixels are kept free. At height 100 the span is 100 - 10 - 4 = 86, so a
    // -30 dB bar has length 43 and starts at y 53.
    const float span = (float) h - clip - 4.0f;
    const auto channel = [&] (int x, float db, float frac)
    {
        const float bar = frac * span;
        if (db >= 0.0f)
        {
            g.setColour (juce::Colour ((juce::uint8) 255, 0, 0, (juce::uint8) 127));
            g.fillRect (x, 1, mid - 2, (int) clip - 1);
        }
        if (db > -60.0f)
        {
            g.setGradientFill (juce::ColourGradient (
                juce::Colour ((juce::uint8) 255, 255, 0, (juce::uint8) 127).withMultipliedBrightness (frac), 0.0f, 0.0f,
                juce::Colours::lime.darker (0.2f), 0.0f, bar, false));
            g.fillRect (x, (int) ((float) h - bar - 4.0f), mid - 2, (int) bar + 1);
        }
    };
    channel (1, dbL, fracL);
    channel (mid, dbR, fracR);
}
