/*
 * Draws a one-pixel frame and clamps a dragged rectangle; the top limit is applied last, so one
 * taller than the limits keeps its top edge inside.
 */
#include "views/linear/CDragTrack.h"

void CDragTrack::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffff00));
    g.drawRect (getLocalBounds(), 1);
}

void CDragTrack::CheckDragBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                                  bool, bool, bool, bool)
{
    bounds.setX (m_limits.getX());
    if (bounds.getBottom() > m_limits.getBottom())
        bounds.setY (m_limits.getBottom() - bounds.getHeight());
    if (bounds.getY() < m_limits.getY())
        bounds.setY (m_limits.getY());
}
