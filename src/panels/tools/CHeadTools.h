#pragma once
#include "panels/tools/CToolBox.h"

// The Note Heads palette: past the 18 head shapes its cells are numbered heads, drawn as the
// number itself.
class CHeadTools : public CToolBox
{
public:
    static constexpr int kFirstNumber = 18;
    void DrawToolImage (juce::Graphics& g, int x, int y, int cell) override;
};
