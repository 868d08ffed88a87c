#pragma once
#include "controls/CListBox.h"

// One column of the instrument browser: folder rows (value -1) with an arrow, instrument rows
// in sky blue; a chosen row goes to the browser, a double click also ends the chooser with OK.
class CPanelListBox : public CListBox
{
public:
    CPanelListBox();
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;

    int32_t m_column = 0;
};

extern bool gBrowseGuard; // the browser itself is setting the selections
