#pragma once
#include "controls/CPane.h"

class CCallOutBox;

// Base of the call-out popovers: a pane run inside a call-out box pointing at a spot on the
// screen until its content ends the run, Escape or a press outside (-1). Dragging its
// background drags the call-out. The caller sizes it before the run.
class CPopover : public CPane
{
public:
    virtual void OnCancel() {}
    virtual void DrawBackground (juce::Graphics&) {}

    // Runs pointing at the 10 x 10 square at a screen point; the run's result.
    int RunAt (const juce::String& title, juce::Point<int> screenPoint);
    // Runs pointing at a component's bounds on the screen.
    int RunBeside (juce::Component* anchor, const juce::String& title);
    // Ends the run (the hosting box leaves its modal state) with a code.
    void EndRun (int code);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    CCallOutBox* m_pCallOut = nullptr;
    bool m_bCloseOnClickOutside = true;
    int32_t m_pressPos[2] = { 0, 0 };
    int m_endResult = -2; // the code the content ended the last run with; -2 none

protected:
    int RunPointingAt (const juce::String& title, juce::Rectangle<int> area);
};
