#pragma once
#include "controls/CPane.h"

// One paper swatch of the Background page: the paper's name under a sample of it, framed red
// when it is the active score's paper. A click makes it the active score's paper.
class CDrawBK : public CPane
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    int32_t m_paperIndex = 0;
};
