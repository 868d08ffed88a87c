#include "views/CGraphicViewContainer.h"
#include "controls/CTheme.h"

CGraphicViewContainer::CGraphicViewContainer()
{
    setName ("Graphic View");
    addAndMakeVisible (m_viewport);
    addAndMakeVisible (m_info);
    addAndMakeVisible (m_header);
    addChildComponent (m_mixerInfo);
    m_viewport.setViewedComponent (&m_lanes, false);
    m_mixer.setVisible (false);
    m_mixer.SetViewport (&m_viewport);
}

void CGraphicViewContainer::ShowMixer (bool show)
{
    m_bMixer = show;
    m_mixer.setVisible (show);
    m_mixerInfo.setVisible (show);
    m_info.setVisible (! show);
    m_header.setVisible (! show);
    m_lanes.setVisible (! show);
    m_viewport.setViewedComponent (show ? static_cast<juce::Component*> (&m_mixer) : &m_lanes, false);
    if (show)
        m_mixer.RebuildStrips();
    resized();
}

void CGraphicViewContainer::Layout (int lanesWidth)
{
    m_lanesWidth = lanesWidth;
    resized();
}

void CGraphicViewContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    const bool mixer = IsMixerShown();
    const int dh = mixer ? 0 : 40;
    const auto pos = m_viewport.getViewPosition();
    m_viewport.setBounds (280, dh, w - 280, h - dh);
    m_viewport.setViewPosition (pos);
    m_info.setBounds (0, 0, 280, h);
    m_header.setBounds (280, 0, w - 297, 40);
    m_lanes.setSize (juce::jmax (0, m_lanesWidth), juce::jmax (0, m_viewport.getHeight() - 18));
    // the mixer's strips stand on the view's bottom edge: a new height places them again
    m_mixer.setSize (m_viewport.getMaximumVisibleWidth(), h);
    if (mixer)
        m_mixer.RebuildStrips();
    m_mixerInfo.setBounds (0, 0, 280, h);
    m_viewport.setScrollBarsShown (! mixer, true, mixer, mixer);
}

void CGraphicViewContainer::paint (juce::Graphics& g) { g.fillAll (CTheme::Colour (1).darker (0.3f)); }
