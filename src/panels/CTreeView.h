#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The library panel's tree; a middle click anywhere in it offers to save tracks as user presets
// (Control is not reported on X11, so the middle button stands in for Control-click, as in the
// inspector). The rows live in the tree's content component: the tree listens to it.
class CTreeView : public juce::TreeView
{
public:
    CTreeView() { addMouseListener (this, true); }
    ~CTreeView() override { removeMouseListener (this); }
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::Time m_lastPress; // the same press reaches the tree once as its own, once as a listener's
};
