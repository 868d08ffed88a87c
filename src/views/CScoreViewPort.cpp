#include "views/CScoreViewPort.h"
#include "views/CMainView.h"

CScoreViewPort* gScoreViewPort = nullptr;

CScoreViewPort::CScoreViewPort() { setName ("Score Viewport"); }

void CScoreViewPort::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (gMainView != nullptr)
    {
        gMainView->RepaintRulers();
        gMainView->UpdateLinearEdge();
    }
}
