/*
 * Sends each pointer move to a replaceable function held in a function-local static, or to the
 * real desktop pointer while that is empty.
 */
#include "platform/PointerSeam.h"

namespace
{
PointerSeam::Mover& Installed()
{
    static PointerSeam::Mover mover;
    return mover;
}
} // namespace

void PointerSeam::MoveTo (juce::Point<int> screen)
{
    if (Installed())
        Installed() (screen);
    else
        juce::Desktop::setMousePosition (screen);
}

void PointerSeam::SetMover (Mover mover) { Installed() = std::move (mover); }
