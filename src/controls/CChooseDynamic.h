#pragma once
#include "controls/CButton.h"
#include "dialogs/CPopover.h"

// A call-out of the sixteen dynamics marks in two rows of eight, run by RunAt; a click on one
// ends it with that mark's kind + 1, "None" (when shown) with 0, a dismissal with -1.
// Message thread.
class CChooseDynamic : public CPopover
{
public:
    explicit CChooseDynamic (bool withNone);
    ~CChooseDynamic() override;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;

    // The cell of mark i (0-15) in the chooser's own pixels.
    juce::Rectangle<int> GetCellRect (int i) const;

    int m_selected = 4; // highlighted mark: "mp" until a caller or a click changes it
    bool m_bWithNone;
    CButton m_noneBtn;
};
