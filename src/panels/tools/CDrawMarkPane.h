#pragma once
#include "controls/CPane.h"

// One item of the articulation-mode menu: the icon of a row of the Articulations palette.
class CDrawMarkPane : public CPane
{
public:
    explicit CDrawMarkPane (int index) : m_index (index) {}

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    int32_t m_index;
    bool m_bHover = false;
};
