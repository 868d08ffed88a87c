/*
 * Draws a resizer bar with optional grey lines along its top and bottom edges, and reports double
 * clicks to its parent.
 */
#include "views/CSplitter.h"

// The false makes the bar horizontal, so it is dragged up and down.
CSplitter::CSplitter (juce::StretchableLayoutManager* layout, int itemIndex, bool edgeLines)
    : juce::StretchableLayoutResizerBar (layout, itemIndex, false), m_bEdgeLines (edgeLines)
{
}

void CSplitter::paint (juce::Graphics& g)
{
    juce::StretchableLayoutResizerBar::paint (g);
    if (! m_bEdgeLines)
        return;
    g.setColour (juce::Colour (0xff808080));
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void CSplitter::mouseDoubleClick (const juce::MouseEvent&)
{
    // Posted rather than called, so the parent acts after this mouse callback has returned.
    if (auto* parent = getParentComponent())
        parent->postCommandMessage (kToggleMessage);
}
