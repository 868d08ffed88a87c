#pragma once
#include "controls/CButton.h"

// A toggle button of the change-fonts dialog: a rounded face, filled with a gradient of the
// selection colour while on, its caption in bold.
class CFontButton : public CButton
{
public:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isDown) override;
};
