#pragma once
#include "controls/CListBox.h"

// The template folder tree of the new-score wizard: one row per shown folder, indented by
// its level, with connector lines and a square on folders that hold folders. The rows are
// the wizard's folder row list.
class CFolderPane : public CListBox
{
public:
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
};
