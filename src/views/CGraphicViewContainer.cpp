/*
 * Switches one viewport between the lane stack and the mixer and lays out the bars around it.
 * ShowMixer sets the flag first, because resized reads it to choose the sizes, scroll bars and
 * strip rebuild. The container owns both contents as members, and the viewport only borrows them.
 */
#include "views/CGraphicViewContainer.h"
#include "controls/CTheme.h"
#include "views/CMainView.h"
#include "views/linear/TTouchTracker.h"

CGraphicViewContainer::CGraphicViewContainer()
{
    setName ("Graphic View");
    addAndMakeVisible (m_viewPort);
    addAndMakeVisible (m_info);
    if (gMainView != nullptr)
        gMainView->AddColorListener (&m_info);
    m_ruler.setName ("Graphic Ruler");
    addAndMakeVisible (m_ruler);
    // False keeps the viewport from deleting the content, which is a member here.
    m_viewPort.setViewedComponent (&m_graphicData, false);
    addChildComponent (m_mixerInfo);
    m_mixer.setVisible (false);
    m_mixer.SetViewport (&m_viewPort);
    m_graphicData.ShowPianoRoll (m_info.m_bPianoRoll);
}

CGraphicViewContainer::~CGraphicViewContainer()
{
    // Detaches the content first, since the members declared after the viewport are destroyed
    // before it.
    m_viewPort.setViewedComponent (nullptr, false);
}

void CGraphicViewContainer::ShowMixer (bool show)
{
    m_bMixer = show;
    m_mixer.setVisible (show);
    m_mixerInfo.setVisible (show);
    m_info.setVisible (! show);
    m_ruler.setVisible (! show);
    m_graphicData.setVisible (! show);
    m_viewPort.setViewedComponent (show ? static_cast<juce::Component*> (&m_mixer) : &m_graphicData, false);
    if (show)
        m_mixer.RebuildStrips();
    resized();
}

void CGraphicViewContainer::Layout (int lanesWidth)
{
    // Kept so that a later resize of the window can size the lanes without a new call.
    m_lanesWidth = lanesWidth;
    resized();
}

void CGraphicViewContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    const bool mixer = IsMixerShown();
    // The mixer has no ruler, so it takes those 40 pixels: at height 300 the viewport is 300 high
    // instead of 260.
    const int dh = mixer ? 0 : 40;
    // Saved here and restored last, because changing the sizes in between can move the scroll
    // position.
    const auto pos = m_viewPort.getViewPosition();
    m_viewPort.setBounds (280, dh, w - 280, h - dh);
    m_info.setBounds (0, 0, 280, h);
    m_ruler.setBounds (280, 0, w - 297, 40);
    if (! mixer)
        m_graphicData.setSize (juce::jmax (0, m_lanesWidth), juce::jmax (0, m_viewPort.getHeight() - 18));
    // the mixer's strips stand on the view's bottom edge: a new height places them again
    m_mixer.setSize (m_viewPort.getMaximumVisibleWidth(), h);
    if (mixer)
        m_mixer.RebuildStrips();
    m_mixerInfo.setBounds (0, 0, 280, h);
    // The mixer hides the vertical bar, and its last two arguments still let it scroll without
    // visible bars.
    m_viewPort.setScrollBarsShown (! mixer, true, mixer, mixer);
    m_viewPort.setViewPosition (pos);
}

void CGraphicViewContainer::paint (juce::Graphics& g) { g.fillAll (CTheme::Colour (1).darker (0.3f)); }

void CGraphicViewContainer::mouseDown (const juce::MouseEvent& e) { gTouchTracker.MouseDown (e, &m_viewPort); }
void CGraphicViewContainer::mouseDrag (const juce::MouseEvent& e) { gTouchTracker.MouseDrag (e, &m_viewPort); }
void CGraphicViewContainer::mouseUp (const juce::MouseEvent& e) { gTouchTracker.MouseUp (e, &m_viewPort); }
