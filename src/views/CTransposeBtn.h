#pragma once
#include "controls/CFontCharBtn.h"

// The transposed-score switch: a small staff with two sharps.
class CTransposeBtn : public CFontCharBtn
{
public:
    void DrawGlyph (juce::Graphics& g, bool isMouseOver, bool isDown) override;
};
