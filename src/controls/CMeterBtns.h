#pragma once
#include <cstdint>
#include "controls/CButton.h"

// The eleven preset time signatures as a row of joined cells: common time, cut time, 2/4,
// 3/4, 4/4, 5/4, 6/4, 3/8, 6/8, 9/8, 12/8. The listener applies a click with ApplyClick (the
// position stored at mouse-down). Message thread only.
class CMeterBtns : public CButton
{
public:
    static constexpr int kNumCells = 11;
    // The music font's sizes for common and cut time and for the digits; a row as high as
    // kRowHeight holds two numbers apart.
    static constexpr float kSymbolSize = 18.0f, kDigitSize = 16.0f;
    static constexpr int kRowHeight = 34;
    static const uint8_t kTops[kNumCells];
    static const uint8_t kBottoms[kNumCells];

    CMeterBtns();
    void paint (juce::Graphics& g) override;
    // The cell under local point p, -1 outside every cell.
    int CellAt (juce::Point<int> p) const;
    // The click rule: the cell under the mouse-down position becomes the selection; nothing
    // outside the cells. Repaints.
    void ApplyClick();

    int32_t m_selection = 0;
    juce::Rectangle<int> m_cells[kNumCells]; // as last painted
    int16_t m_musicFont = -1;

private:
    juce::Rectangle<int> CellRect (int i) const;
};
