// Kept out of the unity batches: the X headers define macros (None, Bool, Status) that would
// leak into the files compiled with it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/XEventWake.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
extern ::Window juce_messageWindowHandle;
}

namespace
{
// Sends the wake when Xlib's queue holds events; true if it did.
bool WakeIfQueued()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr || juce::juce_messageWindowHandle == 0)
        return false;
    auto* display = system->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return false;
    // an event the server sends back makes the socket readable; the message window ignores it
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = 0;
    wake.xclient.format = 32;
    x->xSendEvent (display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x->xFlush (display);
    return true;
}

// A wake sent while a window is being set up is often taken into the queue by that window's own
// round trips, and a modal loop entered from an event handler leaves the events read with that
// event (a button's release after the press that opened a menu) in the queue. So the queue is
// watched closely for a while after each call: a release handled a quarter second late would
// choose the menu's item under the pointer.
class QueueWatch final : public juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void Start()
    {
        if (s_watch == nullptr)
            s_watch = new QueueWatch();
        s_watch->m_quietTicks = 0;
        if (! s_watch->isTimerRunning())
            s_watch->startTimer (kTickMs);
    }

    ~QueueWatch() override { s_watch = nullptr; }

private:
    static constexpr int kTickMs = 10, kQuietTicks = 50;
    static inline QueueWatch* s_watch = nullptr;
    int m_quietTicks = 0;

    void timerCallback() override
    {
        if (WakeIfQueued())
            m_quietTicks = 0;
        else if (++m_quietTicks >= kQuietTicks)
            stopTimer();
    }
};
} // namespace

void WakeForQueuedXEvents()
{
    if (WakeIfQueued())
        QueueWatch::Start();
}

void WatchQueuedXEvents()
{
    if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        QueueWatch::Start();
}
