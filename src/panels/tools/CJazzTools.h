#pragma once
#include "panels/tools/CToolBox.h"

// The Jazz palette: its cells are the jazz marks' own glyphs drawn in the music font; the wave
// (cell 12) first asks for its wave line.
class CJazzTools : public CToolBox
{
public:
    static constexpr int kWaveCell = 12;
    void DrawToolImage (juce::Graphics& g, int x, int y, int cell) override;
    void SelectCell (int cell) override;
};
