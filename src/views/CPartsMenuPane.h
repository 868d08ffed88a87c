#pragma once
#include "controls/CMenuButton.h"

// The part menu button: its caption is set by the transport (part name or "Master Score").
class CPartsMenuPane : public CMenuButton
{
public:
    void paint (juce::Graphics& g) override;
};
