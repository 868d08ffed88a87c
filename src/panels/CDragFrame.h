#pragma once
#include "controls/CPane.h"
#include "items/CGuitarFrame.h"

// What a chord symbol dragged from the Chords page looks like under the pointer: the symbol in
// red. One instance, gDragFrame, hidden at rest; a child of the drag source while a drag runs.
// Message thread only.
class CDragFrame : public CPane
{
public:
    void paint (juce::Graphics& g) override;

    int32_t m_scalePct = 125;
    CGuitarFrame m_frame;
};

extern CDragFrame* gDragFrame; // made by the Chords page, null without it

// Dragging a chord symbol out of the Chords page (its voicing grid or preview): 11 pixels from
// the press, gDragFrame joins the source, becomes the active score's cursor item and a drag
// "FrameDrop" starts with its picture. The release takes gDragFrame off the source again.
void StartFrameDrag (juce::DragAndDropContainer& container, juce::Component& source, const juce::MouseEvent& e);
void EndFrameDrag (juce::Component& source);
// gDragFrame takes a chord symbol as the Chords page spells it.
void SetDragFrame (const CGuitarFrame& frame);
