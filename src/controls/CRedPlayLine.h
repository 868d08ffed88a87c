#pragma once
#include "controls/CPane.h"

// The playback-position marker of the page view: a small triangle over a vertical line.
class CRedPlayLine : public CPane
{
public:
    void paint (juce::Graphics& g) override;
};

// The one play line; created at start-up by the document layer and destroyed at exit.
extern CRedPlayLine* gRedPlayLine;
