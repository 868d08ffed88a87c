#pragma once
#include "controls/CButton.h"
#include "dialogs/CPopover.h"

// The palette's colours 0-121 in a grid of 16 a row, with a preview of the choice. A run ends
// with the chosen index + 1 (Done, or a double click on a cell), 0 (Cancel) or -1 (dismissed).
class CColorPicker : public CPopover
{
public:
    static constexpr int kNumColours = 122;

    CColorPicker (int colour, bool withCancel);
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;
    // The cell holding a point, as last painted; -1 for none.
    int CellAt (juce::Point<int> p) const;

    CButton m_doneBtn, m_cancelBtn;
    int32_t m_colour = 0;
    juce::Rectangle<int> m_cellRects[kNumColours];
};

// A palette index from an item or a document, kept within the picker's colours.
int ClampColourIndex (int colour);
