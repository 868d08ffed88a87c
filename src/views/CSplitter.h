#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The resizer bar between the main view's upper pane and the graphic view, and between the
// graphic view's lanes. A double click posts command message 1000 to its parent, which
// collapses or restores the lower pane.
class CSplitter : public juce::StretchableLayoutResizerBar
{
public:
    static constexpr int kToggleMessage = 1000;

    CSplitter (juce::StretchableLayoutManager* layout, int itemIndex, bool edgeLines = false);
    void paint (juce::Graphics& g) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    bool m_bEdgeLines;
};
