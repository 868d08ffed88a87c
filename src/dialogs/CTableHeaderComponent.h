#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The table header of the import dialog: a white-to-silver gradient, bold 12-point titles
// centred in dark grey, grey lines between the columns.
class CTableHeaderComponent : public juce::TableHeaderComponent
{
public:
    void paint (juce::Graphics& g) override;
};
