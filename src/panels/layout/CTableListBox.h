#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The parts table's list box: the framework's table list box as it is.
class CTableListBox : public juce::TableListBox
{
public:
    using juce::TableListBox::TableListBox;
};
