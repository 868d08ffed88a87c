#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The value bubble a slider shows while the mouse is over it, and the position bubble of
// page drags; a text with line breaks shows one line per row.
class CBubble : public juce::BubbleComponent
{
public:
    explicit CBubble (juce::Component* owner) : m_owner (owner) {}
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

    juce::Component* m_owner; // the slider; not owned
    juce::String m_text;
};
