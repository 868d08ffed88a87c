/*
 * Arranges the track list, its header, the ruler and the scrolling body, and links them with plain
 * pointers so that they can follow one another. Layout stores the body's width and runs resized,
 * which places all parts. Mouse events go to the shared touch tracker along with the viewport.
 */
#include "views/CTrackViewContainer.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "score/CScore.h"
#include "views/linear/TTouchTracker.h"

CTrackViewContainer::CTrackViewContainer()
{
    setName ("Track View");
    addAndMakeVisible (m_trackListHeader);
    addAndMakeVisible (m_trackList);
    m_ruler.setName ("Track Ruler");
    addAndMakeVisible (m_ruler);
    addAndMakeVisible (m_trackData);
    m_trackListHeader.setAlwaysOnTop (true);
    m_ruler.setAlwaysOnTop (true);
    addAndMakeVisible (m_viewPort);
    // False leaves ownership with this class: the body is a member and must not be deleted by the
    // viewport.
    m_viewPort.setViewedComponent (&m_trackData, false);
    m_viewPort.m_trackList = &m_trackList;
    m_viewPort.m_ruler = &m_ruler;
    m_viewPort.m_trackData = &m_trackData;
    m_trackList.m_viewPort = &m_viewPort;
    m_trackData.m_viewPort = &m_viewPort;
    m_ruler.m_viewPort = &m_viewPort;
    m_trackListHeader.m_trackList = &m_trackList;
}

// Detaches the body while both it and the viewport still exist.
CTrackViewContainer::~CTrackViewContainer() { m_viewPort.setViewedComponent (nullptr, false); }

int CTrackViewContainer::GetRulerHeight() { return 40 + GetRulerRowsHeight(); }

void CTrackViewContainer::Layout (int contentWidth)
{
    m_contentWidth = contentWidth;
    resized();
}

void CTrackViewContainer::resized()
{
    const int W = getWidth(), H = getHeight(), R = GetRulerHeight();
    // Resizing the body can shift the view, so the position is kept here and restored once the new
    // size is set.
    const auto pos = m_viewPort.getViewPosition();
    m_trackListHeader.setBounds (0, 0, 280, R);
    m_ruler.setBounds (280, 0, std::max (0, W - 297), R);
    m_trackList.setBounds (0, R, 280, std::max (0, H - R));
    m_viewPort.setBounds (280, R, std::max (0, W - 280), std::max (0, H - R));
    m_trackData.setSize (std::max (0, m_contentWidth), m_trackList.GetTotalHeight());
    // the list behind its header
    m_trackList.toBehind (&m_trackListHeader);
    m_viewPort.setViewPosition (pos);
    m_viewPort.FollowBody();
}

void CTrackViewContainer::paint (juce::Graphics& g) { g.fillAll (CTheme::Colour (1)); }

void CTrackViewContainer::mouseDown (const juce::MouseEvent& e)
{
    if (gTouchTracker.MouseDown (e, &m_viewPort))
        return;
    // Shift deselects, also with Ctrl or Alt alone added, but not with both.
    if (e.mods.isShiftDown() && ! (e.mods.isCtrlDown() && e.mods.isAltDown()))
        gDocManager.DeselectAll();
}
void CTrackViewContainer::mouseDrag (const juce::MouseEvent& e) { gTouchTracker.MouseDrag (e, &m_viewPort); }
void CTrackViewContainer::mouseUp (const juce::MouseEvent& e) { gTouchTracker.MouseUp (e, &m_viewPort); }
