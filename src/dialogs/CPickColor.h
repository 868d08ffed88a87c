#pragma once
#include "controls/CPane.h"
#include "app/CommandIds.h"

// A colour swatch of a dialog or panel: a press opens the colour picker beside it; a chosen
// colour becomes m_colour and m_pTarget hears the command message 13620.
class CPickColor : public CPane
{
public:
    static constexpr int kColorChangedMsg = kCmdColorChanged;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    int32_t m_colour = 0;
    juce::Component* m_pTarget = nullptr;
};
