#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A table header drawn white to grey with black, centred column titles and a line at each
// column's right edge. Columns are found by id 1, 2, 3 ... in display order.
class CDlgTableHeaderComponent : public juce::TableHeaderComponent
{
public:
    void paint (juce::Graphics& g) override;
};
