#pragma once
#include "controls/CPane.h"

class CScore;

// The new-score wizard's preview area over the main view: the first page of the preview
// score at the preview zoom, on the score background.
class CPreviewPane : public CPane
{
public:
    CPreviewPane() { setName ("Preview"); }
    void paint (juce::Graphics& g) override;

    CScore* m_score = nullptr; // not owned; null shows the background only
};
