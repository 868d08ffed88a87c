#pragma once
#include "controls/CPane.h"

// The library panel's box showing the output device's name ("None" in italics without one).
class CDeviceName : public CPane
{
public:
    void paint (juce::Graphics& g) override;
    void SetText (const juce::String& text, int style);

    juce::String m_text;
    int32_t m_fontStyle = 0; // 0 plain, 2 italic
};
