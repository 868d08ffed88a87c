#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "views/CMainView.h"

// Runs the message loop until `done` holds and the framework's animator is still (a page
// sliding into place, a dropped item's image fading), at most `boundMs`; then once more for the
// last frame's paint.
template <typename Done>
void RunUntil (Done done, int boundMs = 5000)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (int waited = 0; waited < boundMs && ! (done() && ! animator.isAnimating()); waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Until the tool panel has slid in or out and its new page has slid into place.
inline void WaitForPanelSlides()
{
    RunUntil ([] { return gMainView == nullptr || ! gMainView->IsSliding(); });
}
