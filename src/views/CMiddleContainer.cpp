/*
 * Passes input that lands on the middle area to whatever acts on it: the splitter's message to the
 * main view, Ctrl+wheel to the document's zoom, gestures to the score view.
 */
#include "views/CMiddleContainer.h"
#include "commands/CDocManager.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CSplitter.h"

CMiddleContainer::CMiddleContainer() { setName ("Middle"); }

void CMiddleContainer::handleCommandMessage (int id)
{
    if (id == CSplitter::kToggleMessage && gMainView != nullptr)
        gMainView->ToggleLowerPane();
}

void CMiddleContainer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (gMainView == nullptr || ! gMainView->IsPageViewShown() || ! e.mods.isCtrlDown())
        return;
    const int zoom = gDocManager.GetZoom() + (wheel.deltaY > 0.0f ? 5 : -5);
    // A step that would leave the range is dropped, not clamped: from 798 a step up gives 803, so
    // the zoom stays at 798.
    if (zoom >= 5 && zoom <= 800)
        gDocManager.SetZoom (zoom, false);
}

void CMiddleContainer::OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal)
{
    // The event is made relative to the score view so that it gets positions in its own
    // coordinates.
    if (gMainView != nullptr && gMainView->IsPageViewShown() && gScoreView != nullptr)
        if (auto* target = dynamic_cast<CGestureTarget*> (gScoreView))
            target->OnMagnify (e.getEventRelativeTo (gScoreView), scale, horizontal);
}

void CMiddleContainer::OnWheel (const juce::MouseEvent& e, float dx, float dy)
{
    if (gMainView != nullptr && gMainView->IsPageViewShown() && gScoreView != nullptr)
        if (auto* target = dynamic_cast<CGestureTarget*> (gScoreView))
            target->OnWheel (e.getEventRelativeTo (gScoreView), dx, dy);
}
