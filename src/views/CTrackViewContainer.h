#pragma once
#include "controls/CPane.h"
#include "views/linear/CGestureTarget.h"
#include "views/linear/CTrackData.h"
#include "views/linear/CTrackDataHeader.h"
#include "views/linear/CTrackList.h"
#include "views/linear/CTrackListHeader.h"
#include "views/linear/CTrackViewPort.h"

// The track view: the track list under its header beside the ruler and the measure blocks of
// every track in their viewport. The main view lays it out.
class CTrackViewContainer : public CPane, public CGestureTarget
{
public:
    CTrackViewContainer();
    ~CTrackViewContainer() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // Lays the parts out for a body `contentWidth` pixels wide (all measures side by side).
    void Layout (int contentWidth);
    int GetContentWidth() const { return m_contentWidth; }
    // The ruler's height: 40 and 22 for each label row shown.
    static int GetRulerHeight();

    CTrackData m_trackData;
    CTrackList m_trackList;
    CTrackListHeader m_trackListHeader;
    CTrackDataHeader m_ruler { 1 };
    CTrackViewPort m_viewPort { this };

private:
    int m_contentWidth = 0;
};
