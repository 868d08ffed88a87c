#include "views/CSplitter.h"

CSplitter::CSplitter (juce::StretchableLayoutManager* layout, int itemIndex)
    : juce::StretchableLayoutResizerBar (layout, itemIndex, false)
{
}

void CSplitter::hasBeenMoved()
{
    if (auto* parent = getParentComponent())
        parent->postCommandMessage (kMovedMessage);
}
