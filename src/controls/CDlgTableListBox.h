#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The visible list of a CDlgTable: it paints only its background colour (transparent in a
// table), so the table's bevel shows behind the rows.
class CDlgTableListBox : public juce::TableListBox
{
public:
    void paint (juce::Graphics& g) override;
};
