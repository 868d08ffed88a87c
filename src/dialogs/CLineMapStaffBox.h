#pragma once
#include <cstdint>
#include "controls/CPane.h"

// The staff lines of a staff map: sixteen rows 10 pixels apart, row i standing for bit
// 0x8000 >> i of the map (row 7, bit 0x100, the middle line); a click toggles the row's line.
// Message thread.
class CLineMapStaffBox : public CPane
{
public:
    static constexpr int kRows = 16;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    // The row under a point (its rectangle grown by a pixel), -1 none.
    int RowAt (juce::Point<int> p) const;
    void ToggleRow (int row);
    juce::Rectangle<int> RowRect (int row) const { return { 20, 10 + 10 * row - 3, std::max (0, getWidth() - 52), 7 }; }

    uint16_t m_lineMap = 1984;
};
