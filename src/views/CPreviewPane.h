#pragma once
#include "controls/CPane.h"

// The new-score dialog's page preview over the main view. A shell for now: it paints the
// score background; the previewed page comes with the linear views' own work.
class CPreviewPane : public CPane
{
public:
    CPreviewPane() { setName ("Preview"); }
    void paint (juce::Graphics& g) override;
};
