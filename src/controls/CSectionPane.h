#pragma once
#include <cstdint>
#include "controls/CPane.h"

// A titled, shadowed section frame for tool boxes and panels; subclasses set the fields
// after construction.
class CSectionPane : public CPane
{
public:
    void paint (juce::Graphics& g) override;

    juce::String m_title;
    int32_t m_inset = 4;           // margin of the content area
    int32_t m_titleBarHeight = 22; // 0 or less: no title bar
    bool m_bHighlighted = false;
    bool m_bDrawsFrame = true;     // false: draws nothing itself
    bool m_bFillsContent = true;
};
