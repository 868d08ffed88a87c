/*
 * Holds a dragged strip copy to sideways movement between two limits and clears the global pointer
 * when the outline it names is destroyed.
 */
#include "views/CBusOutline.h"

CBusOutline* gBusOutline = nullptr;

CBusOutline::~CBusOutline()
{
    if (gBusOutline == this)
        gBusOutline = nullptr;
}

void CBusOutline::CConstrain::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                           const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    bounds.setY (previous.getY());
    // With limits 0 and 400 and 80-pixel strips, x stops at 320.
    bounds.setX (std::max (m_minX, std::min (bounds.getX(), m_maxX - gStripWidth)));
}
