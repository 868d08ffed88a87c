#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The video view's large time code: the movie position at the main score's frame rate.
class CVideoTimePane : public juce::Component
{
public:
    CVideoTimePane();
    void SetValue (double seconds) { m_value = seconds; }
    double GetValue() const { return m_value; }
    // What the pane shows ("" without a main score).
    juce::String GetText() const;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }

private:
    double m_value = 0.0; // seconds
};
