#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The picture of one text-enclosure type in the item context menu (60 by 40).
class CEncPane : public juce::Component
{
public:
    explicit CEncPane (int type = 0) : m_type (type) {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    int m_type;                 // enclosure type 0-10
    bool m_bHighlighted = false;
};
