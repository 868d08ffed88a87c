#pragma once
#include "controls/CPane.h"

// The data view: the track list beside the tracks' data over the measures. A shell for now:
// it paints its area; the list, ruler and data come with the linear views' own work.
class CTrackViewContainer : public CPane
{
public:
    CTrackViewContainer();
    void paint (juce::Graphics& g) override;
    // Lays the parts out for a content `contentWidth` pixels wide (all measures side by side).
    void Layout (int contentWidth) { m_contentWidth = contentWidth; }
    void ScrollToBar (int) {}
    int GetContentWidth() const { return m_contentWidth; }

private:
    int m_contentWidth = 0;
};
