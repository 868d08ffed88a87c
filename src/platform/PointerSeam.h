#pragma once
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// Moving the mouse pointer passes through this one seam, so that tests see the move instead
// of a pointer jumping under a person's hand. Message thread only.
class PointerSeam
{
public:
    using Mover = std::function<void (juce::Point<int> screen)>;
    // Moves the pointer to a point in screen pixels (through the installed mover when there is one).
    static void MoveTo (juce::Point<int> screen);
    // Installs a mover; an empty function restores real moves.
    static void SetMover (Mover mover);
};
