/*
 * Draws check boxes and radio buttons from one set of colours. GetColours chooses the set by
 * enabled state first, then by m_bWantsFocus, and both paint methods ask for it afresh, so a
 * changed theme shows at the next repaint. Painting only reads the toggle state; the base button
 * flips it on a click.
 */
#include "controls/CCheckBox.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

namespace
{
const juce::Colour kE0 (0xFFE0E0E0u);
} // namespace

CCheckBox::TColours CCheckBox::GetColours() const
{
    // The shine has alpha 0 here, so a disabled radio button, which still draws it, shows none.
    if (! isEnabled())
        return { CTheme::Colour (5).withAlpha (0.25f), CTheme::Colour (5), CTheme::kGrey.brighter (0.2f), CTheme::kGrey.brighter (0.2f),
                 juce::Colour (0x00FFFFFFu), juce::Colour (0x00FFFFFFu) };
    if (m_bWantsFocus)
        return { CTheme::Colour (6).withAlpha (0.25f), CTheme::Colour (5).withAlpha (0.5f), juce::Colours::white,
                 juce::Colours::white, kE0.withAlpha (0.75f), kE0.withAlpha (0.1f) };
    return { CTheme::kGrey.withAlpha (0.3f), kE0.withAlpha (0.5f), CTheme::Colour (15), CTheme::Colour (15),
             kE0.withAlpha (0.75f), kE0.withAlpha (0.1f) };
}

void CCheckBox::paint (juce::Graphics& g)
{
    const auto c = GetColours();
    g.setColour (c.frame);
    g.drawRect (0, 1, 13, 13, 1);
    // A disabled box keeps its frame, tick and text but has no filled middle.
    if (isEnabled())
    {
        g.setGradientFill (juce::ColourGradient (c.fillTop, 2.0f, 3.0f, c.fillBottom, 11.0f, 12.0f, false));
        g.fillRect (2, 3, 9, 9);
        g.setGradientFill (juce::ColourGradient (c.shineTop, 2.0f, 3.0f, c.shineBottom, 11.0f, 12.0f, false));
        g.drawRect (2, 3, 9, 9, 1);
    }
    if (getToggleState())
    {
        g.setColour (c.mark);
        // A short stroke runs down to (6, 11) and a long one up to (10, 4), both inside the 9 x 9
        // fill that starts at (2, 3).
        g.drawLine (3.0f, 8.0f, 6.0f, 11.0f, 1.5f);
        g.drawLine (6.0f, 11.0f, 10.0f, 4.0f, 1.5f);
    }
    g.setColour (c.mark);
    DrawControlText (g, getButtonText(), { 16, 0, getWidth() - 16, getHeight() }, CTheme::UIFont (15.0f),
                     juce::Justification::centredLeft);
    if (m_bWantsFocus && hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (0xFFC0C0C0u).withAlpha (0.6f));
        g.drawRect (getLocalBounds(), 1);
    }
}

juce::Font CRadioBtn::GetFont() { return CTheme::UIFont (15.0f); }

void CRadioBtn::paint (juce::Graphics& g)
{
    auto c = GetColours();
    if (! isEnabled())
        c.frame = c.mark = m_bWantsFocus ? kE0 : kE0.darker (0.5f);
    g.setFont (GetFont());
    g.setColour (c.frame);
    g.drawEllipse (0.5f, 1.5f, 12.0f, 12.0f, 1.0f);
    // The ring spans 0.5 to 12.5 across and this circle 2.5 to 10.5, which leaves 2 pixels between
    // their outlines.
    const juce::Rectangle<float> inner (2.5f, 3.5f, 8.0f, 8.0f);
    g.setGradientFill (juce::ColourGradient (c.fillTop, inner.getX(), inner.getY(), c.fillBottom, inner.getRight(),
                                             inner.getBottom(), false));
    g.fillEllipse (inner);
    g.setGradientFill (juce::ColourGradient (c.shineTop, inner.getX(), inner.getY(), c.shineBottom, inner.getRight(),
                                             inner.getBottom(), false));
    g.drawEllipse (inner, 1.0f);
    g.setColour (c.mark);
    // The dot comes after fill and shine because it covers the whole inner circle.
    if (getToggleState())
        g.fillEllipse (inner);
    DrawControlText (g, getButtonText(), { 16, 0, getWidth() - 16, getHeight() }, GetFont(), juce::Justification::centredLeft, 1.0f);
    if (m_bWantsFocus && hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (0xFFC0C0C0u).withAlpha (0.6f));
        g.drawRect (getLocalBounds(), 1);
    }
}
