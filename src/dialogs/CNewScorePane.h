#pragma once
#include <vector>
#include "controls/CLookAndFeel.h"
#include "controls/CPane.h"

// One page of the new-score wizard: draws a bevel around each of its lists and the focus
// outline around the one with the keyboard focus.
class CNewScorePane : public CPane
{
public:
    CNewScorePane();
    ~CNewScorePane() override;
    void paint (juce::Graphics& g) override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }
    void FrameList (juce::Component* list) { m_framed.push_back (list); }

    CScroLLBarLF m_lf;

private:
    std::vector<juce::Component*> m_framed;
};
