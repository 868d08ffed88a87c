#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A search-path editor of the plug-in manager: the framework's path list in the dialog's
// colours, inside a thin bevel.
class CSPath : public juce::FileSearchPathListComponent
{
public:
    CSPath();
    void paintOverChildren (juce::Graphics& g) override;
};
