// The page's mouse road: hover hit test, presses, drags and releases.
#include "views/CPagePane.h"
#include "score/CScore.h"
#include "views/CScoreView.h"
#include "views/CScoreViewPort.h"
#include "views/PageViewGlobals.h"

namespace
{
constexpr int kHandTool = 4;
}

void CPagePane::UpdateHover (juce::Point<int>) {}

void CPagePane::OnMouseDown (const juce::MouseEvent& e)
{
    if (GetScore() == nullptr || ! m_bPainted)
        return;
    if (gCursorMode == kHandTool && gScoreViewPort != nullptr)
        gScoreViewPort->SetDragOrigin (e.getEventRelativeTo (gScoreViewPort).getPosition());
}

void CPagePane::OnMouseDrag (const juce::MouseEvent& e)
{
    if (GetScore() == nullptr || e.mods.isRightButtonDown())
        return;
    if (gCursorMode == kHandTool && gScoreViewPort != nullptr)
        gScoreViewPort->DragScroll (e);
}

void CPagePane::OnMouseUp (const juce::MouseEvent&) {}

void CPagePane::OnMouseDoubleClick (const juce::MouseEvent&) {}

void CPagePane::OnMouseWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    if (gScoreView != nullptr)
        gScoreView->OnWheel (e.getEventRelativeTo (gScoreView), w);
    else
        Component::mouseWheelMove (e, w);
}
