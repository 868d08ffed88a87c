#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The bar between the upper and the lower view of the main view's middle area. After a drag
// it posts command message 1000 to its parent, which hands it to the main view.
class CSplitter : public juce::StretchableLayoutResizerBar
{
public:
    static constexpr int kMovedMessage = 1000;

    CSplitter (juce::StretchableLayoutManager* layout, int itemIndex);
    void hasBeenMoved() override;
};
