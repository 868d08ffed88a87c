#pragma once
#include "controls/CPane.h"

// A titled rounded frame behind a group of controls; dialog or panel colours.
class CGroupBox : public CPane
{
public:
    void paint (juce::Graphics& g) override;
    void SetTitle (const juce::String& t) { m_title = t; repaint(); }
    void SetDialogStyle (bool on) { m_bDialogStyle = on; repaint(); }
    const juce::String& GetTitle() const { return m_title; }

    // The frame rectangle for a box of the given size.
    static juce::Rectangle<int> FrameRect (int width, int height);

private:
    juce::String m_title;
    bool m_bDialogStyle = false;
};
