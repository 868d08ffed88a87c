#pragma once
#include "controls/CCheckBox.h"

// An expression button of the expression page: a radio button that is also a drag source. A
// press prepares gDragExprFrame from the track's expression of the button's slot; dragging
// drops that expression on the score; a press without a drag is an ordinary click.
class CExprRadioBtn : public CRadioBtn, public juce::DragAndDropContainer
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::Font GetFont() override;

    // gDragExprFrame's definition from slot `slot` of the current track.
    static void PrepareDrag (int slot);

    int32_t m_exprIndex = 0;
};
