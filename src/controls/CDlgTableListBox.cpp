/*
 * Replaces the base class's painting with a single fill in the background colour.
 */
#include "controls/CDlgTableListBox.h"

void CDlgTableListBox::paint (juce::Graphics& g) { g.fillAll (findColour (juce::ListBox::backgroundColourId)); }
