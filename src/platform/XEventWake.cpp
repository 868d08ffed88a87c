// Kept out of the unity batches: the X headers define macros (None, Bool, Status) that would
// leak into the files compiled with it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/XEventWake.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <dlfcn.h>
#include <unordered_map>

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

namespace
{
// Xlib's converters from the wire of the events below, wrapped: the wrapper sees every such
// event before it is queued, and a false answer keeps it out of the queue.
using TWireToEvent = int (*) (Display*, XEvent*, void*);
using TSetWireToEvent = TWireToEvent (*) (Display*, int, TWireToEvent);
TWireToEvent gFromWire[LASTEvent] = {};

struct TReportedGeometry
{
    int x, y, width, height;
    bool operator== (const TReportedGeometry&) const = default;
};
// the last geometry the window manager sent for each mapped window; touched only under the
// display's lock
std::unordered_map<::Window, TReportedGeometry>& ReportedGeometry()
{
    static std::unordered_map<::Window, TReportedGeometry> geometry;
    return geometry;
}

int FilterStructureEvent (Display* display, XEvent* event, void* wire)
{
    const int type = event != nullptr ? ((int) (*static_cast<const unsigned char*> (wire)) & 0x7f) : 0;
    if (type <= 0 || type >= LASTEvent || gFromWire[type] == nullptr || gFromWire[type] (display, event, wire) == 0)
        return 0;
    auto& known = ReportedGeometry();
    // a window shown again (or a new one under a reused id) takes the manager's first word
    if (event->type == UnmapNotify || event->type == DestroyNotify)
    {
        known.erase (event->type == UnmapNotify ? event->xunmap.window : event->xdestroywindow.window);
        return 1;
    }
    if (event->type != ConfigureNotify || ! event->xconfigure.send_event)
        return 1;
    const auto& c = event->xconfigure;
    const TReportedGeometry now { c.x, c.y, c.width, c.height };
    const auto it = known.find (c.window);
    if (it != known.end() && it->second == now)
        return 0;
    known[c.window] = now;
    return 1;
}
} // namespace

void DropRepeatedWindowManagerConfigures()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || system->getDisplay() == nullptr || gFromWire[ConfigureNotify] != nullptr)
        return;
    // the framework opened the library itself: take its copy, never a second one
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    if (auto set = reinterpret_cast<TSetWireToEvent> (dlsym (library, "XESetWireToEvent")))
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* display = system->getDisplay();
        for (const int type : { UnmapNotify, DestroyNotify, ConfigureNotify })
        {
            gFromWire[type] = set (display, type, FilterStructureEvent);
            if (gFromWire[type] == nullptr) // no converter to wrap: put it back as it was
                set (display, type, nullptr);
        }
    }
    dlclose (library);
}
