#pragma once
#include "controls/CPane.h"
#include "dialogs/CSPath.h"

// One page of search paths in the plug-in manager: a header strip over the path editor.
class CSPathWrapper : public CPane
{
public:
    CSPathWrapper();
    void paint (juce::Graphics& g) override;
    void resized() override;

    CSPath m_path;
};
