// The test display has no window manager, so a new window gets the X focus only when it asks for
// it. Until then JUCE takes the program for one in the background: a popup menu it opens closes
// at once and typed keys go to whichever window held the focus before (often one of an earlier
// test, since the display is shared).
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "platform/XEventWake.h"

// Gives `window` the X focus and waits, at most ten seconds (on a loaded machine the server may
// take more than five), until the server has handed it on.
// The display's own pointer is parked in the screen's far corner, away from the windows: a
// window mapped or moved under it would get crossing events at its place, which move the mouse
// a test drives through the window's peer (an open menu then sees it leave and closes).
inline bool GiveXFocus (juce::Component& window)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
    const auto focused = [&window] {
        auto* peer = window.getPeer();
        return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
    };
    // a window not yet mapped cannot take the focus: asked again until it can
    for (int i = 0; i < 100 && ! focused(); ++i)
    {
        window.toFront (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }
    // the focus queries took in the window's own events: handled now, not under the next menu
    WakeForQueuedXEvents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return focused();
}
