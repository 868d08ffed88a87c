// Mouse events that a window test sends through a window's peer, as the X11 peer passes them on.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Each event goes to `window`'s peer 10 ms after the last one, the held keys set from its state
// first (the X11 peer does so before it passes an event on). A click or a drag starts 2 s after
// the last event, so that two of them never merge into a double click.
class PeerMouse
{
public:
    // How the pointer comes to a press: not at all, one move onto the point, or a move beside it
    // and one onto it, as a hand does.
    enum class Approach
    {
        none,
        onto,
        beside
    };

    explicit PeerMouse (juce::int64 start = juce::Time::currentTimeMillis()) : time (start) {}

    // One event at p in c's pixels.
    void Send (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods)
    {
        juce::ComponentPeer* peer = window != nullptr ? window->getPeer() : nullptr;
        if (peer == nullptr)
        {
            ADD_FAILURE() << "no window on screen to send the mouse event to";
            return;
        }
        const auto at = window->getLocalPoint (&c, p).toFloat();
        time += 10;
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
    }

    // The next events start a new click series.
    void Pause() { time += 2000; }

    // A press at p and its release, with `keys` held: the right button when keys ask for a popup
    // menu, else the left one.
    void PressRelease (juce::Component& c, juce::Point<int> p, juce::ModifierKeys keys = {})
    {
        const auto button = keys.isPopupMenu() ? juce::ModifierKeys::rightButtonModifier
                                               : juce::ModifierKeys::leftButtonModifier;
        Send (c, p, keys.withFlags (button));
        Send (c, p, keys.withoutMouseButtons());
    }

    // A new series of `clicks` presses and releases at p.
    void Click (juce::Component& c, juce::Point<int> p, juce::ModifierKeys keys = {}, int clicks = 1,
                Approach approach = Approach::none)
    {
        Pause();
        Come (c, p, keys, approach);
        for (int i = 0; i < clicks; ++i)
            PressRelease (c, p, keys);
    }

    // A new series: a press at `from`, `steps` even moves to `to` with the left button held and the
    // release there, all in c's pixels.
    void Drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int steps, juce::ModifierKeys keys = {},
               Approach approach = Approach::none)
    {
        Pause();
        Come (c, from, keys, approach);
        const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        Send (c, from, held);
        auto q = from;
        for (int i = 1; i <= steps; ++i)
        {
            q = from + (to - from) * i / steps;
            Send (c, q, held);
        }
        Send (c, q, keys);
    }

    // A new series: one click at p through `other`'s peer (a dialog's own window) instead.
    void ClickThrough (juce::Component& other, juce::Component& c, juce::Point<int> p)
    {
        juce::Component* const own = window;
        window = &other;
        Click (c, p);
        window = own;
    }

    // The steps of a drag by `delta` one pixel at a time.
    static int PixelSteps (juce::Point<int> delta) { return std::max (std::abs (delta.x), std::abs (delta.y)); }

    // Every key the events held comes up, as the peer tells the program when the hand lets go:
    // the program keeps its own copy of the keys for the next command.
    void ReleaseKeys()
    {
        juce::ModifierKeys::currentModifiers = {};
        if (juce::ComponentPeer* peer = window != nullptr ? window->getPeer() : nullptr)
            peer->handleModifierKeysChange();
    }

    juce::Component* window = nullptr; // whose peer takes the events
    juce::int64 time;                  // of the last event, in milliseconds

private:
    void Come (juce::Component& c, juce::Point<int> p, juce::ModifierKeys keys, Approach approach)
    {
        const auto moving = keys.withoutMouseButtons();
        if (approach == Approach::beside)
            Send (c, p + juce::Point<int> (-3, 2), moving);
        if (approach != Approach::none)
            Send (c, p, moving);
    }
};
