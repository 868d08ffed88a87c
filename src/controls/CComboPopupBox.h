#pragma once
#include "controls/CComboBox.h"

// A combo box that shows its items in a popup menu of several columns. An item whose text
// contains "/n" or starts with a line feed becomes a separator; its index is skipped.
class CComboPopupBox : public CComboBox
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
};
