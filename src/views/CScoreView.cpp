#include "views/CScoreView.h"
#include "views/CMainView.h"
#include <juce_gui_basics/juce_gui_basics.h>

CScoreView* gScoreView = nullptr;

CScoreView::CScoreView()
{
    setName ("Score View");
    setOpaque (true);
}

void CScoreView::paint (juce::Graphics& g)
{
    if (gScoreBackground.isValid())
        g.setTiledImageFill (gScoreBackground, 0, 0, 1.0f);
    else
        g.setColour (juce::Colours::grey);
    g.fillRect (getLocalBounds());
}

void CScoreView::LayoutPages()
{
    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        setSize (viewport->getMaximumVisibleWidth(), viewport->getMaximumVisibleHeight());
}

void CScoreView::ScrollToPosition (int, int, int, int) {}
