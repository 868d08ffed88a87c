/*
 * Draws a box with a plus or a minus, both chosen by m_bInsert, which also decides whether a click
 * inserts an instrument track or deletes a track.
 */
#include "views/CInsDelBox.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"

void CInsDelBox::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (isDown || getToggleState() ? CTheme::Colour (42) : isMouseOver ? CTheme::Colour (41) : juce::Colours::white);
    g.fillRect (r);
    g.setColour (isEnabled() ? juce::Colour (0xFF606060u) : juce::Colour (0xFFB0B0B0u));
    g.drawRect (r, 1.0f);
    const float cx = r.getCentreX(), cy = r.getCentreY(), arm = r.getWidth() / 2.0f - 3.0f;
    g.drawLine (cx - arm, cy, cx + arm, cy, 2.0f);
    if (m_bInsert)
        g.drawLine (cx, cy - arm, cx, cy + arm, 2.0f);
}

void CInsDelBox::clicked()
{
    // The toggle state gives any repaint during the command the pressed colour; sending no
    // notification keeps this from counting as another click.
    setToggleState (true, juce::dontSendNotification);
    if (m_bInsert)
        gDocManager.InsertInstrumentTrack();
    else
        gDocManager.DeleteTrack();
    setToggleState (false, juce::dontSendNotification);
}
