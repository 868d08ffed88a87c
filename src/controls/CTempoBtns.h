#pragma once
#include "controls/CButton.h"

// A row of note-value cells, optionally ending in a dot toggle: the tempo, find and chord
// interval choosers. The listener applies a click with ApplyClick (the position stored at
// mouse-down). Message thread only.
class CTempoBtns : public CButton
{
public:
    CTempoBtns();
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The cell under local point p, -1 outside every cell (cells as last painted, else as
    // they would be painted at the current size).
    int CellAt (juce::Point<int> p) const;
    // The click rule: the dot cell flips the dot; the selected cell clears the choice when
    // m_bAllowNone; another cell is selected. Nothing outside the cells. Repaints.
    void ApplyClick();

    bool m_bDotted = false;
    bool m_bHasDot = false;
    bool m_bAllowNone = false;
    int32_t m_selection = -1;
    int32_t m_numCells = 0;
    int32_t m_firstNote = 1; // duration index of cell 0: 0 breve, 1 whole, 2 half, ...
    int16_t m_musicFont = -1;

private:
    juce::Rectangle<int> CellRect (int i) const;
};
