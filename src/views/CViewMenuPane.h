#pragma once
#include "controls/CMenuButton.h"

// The view menu button: its caption is the zoom text of the shown score.
class CViewMenuPane : public CMenuButton
{
public:
    void paint (juce::Graphics& g) override;
};
