#pragma once
#include "controls/CPane.h"

// The Show page's preview of the current track's staff: markers for the 16 possible staff
// lines (a click adds or removes a line, in the track and every system) and a small example
// drawn with the page's show boxes as they stand.
class CTPStaffBox : public CPane
{
public:
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Marker k of the line map bit 0x8000 >> k.
    juce::Rectangle<int> MarkerBounds (int k) const { return { getWidth() - 12, 7 + 8 * k, 6, 6 }; }

    juce::Rectangle<int> m_lineCells[16];
};
