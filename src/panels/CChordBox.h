#pragma once
#include "controls/CPane.h"

class CGuitarFrame;

// The Chords page's large preview of the current chord symbol (gCurChordFrame), spelled by
// the page's enharmonic switches. Message thread only.
class CChordBox : public CPane, public juce::DragAndDropContainer, public juce::DragAndDropTarget
{
public:
    void paint (juce::Graphics& g) override;
    // The current chord symbol can be dragged out of the preview onto a page.
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails&) override {}
};

// Draws `frame` as the previews do: theme background, bevel, the symbol centred at 140 %.
void DrawChordPreview (juce::Graphics& g, int width, int height, CGuitarFrame frame);
