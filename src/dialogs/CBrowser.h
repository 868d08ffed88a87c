#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The folder browser of the new-score wizard's open and import pages: the framework's file
// browser as a tree that shows folders only. A double-clicked folder becomes its root.
class CBrowser : public juce::FileBrowserComponent
{
public:
    explicit CBrowser (const juce::File& initialFolder);
    bool isFileSuitable (const juce::File&) const override { return false; }
    bool isDirectorySuitable (const juce::File&) const override { return true; }
    void fileClicked (const juce::File& file, const juce::MouseEvent& e) override;
    void fileDoubleClicked (const juce::File& file) override;
};
