/*
 * A gesture climbs the parent chain to the first component that is a CGestureTarget, with the
 * event converted to that component's coordinates. The default handlers send it on from there,
 * until an override takes it or the chain ends and it is dropped.
 */
#include "views/linear/CGestureTarget.h"

namespace
{
CGestureTarget* NearestTarget (juce::Component* c, juce::Component*& found)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* t = dynamic_cast<CGestureTarget*> (c))
        {
            found = c;
            return t;
        }
    return nullptr;
}

juce::Component* ParentOf (CGestureTarget* self)
{
    // A target that is not itself a component has no parent to offer, so its gesture ends here.
    auto* c = dynamic_cast<juce::Component*> (self);
    return c != nullptr ? c->getParentComponent() : nullptr;
}
}

void CGestureTarget::SendMagnify (juce::Component* c, const juce::MouseEvent& e, float scale, bool horizontal)
{
    juce::Component* at = nullptr;
    if (auto* t = NearestTarget (c, at))
        t->OnMagnify (e.getEventRelativeTo (at), scale, horizontal);
}

void CGestureTarget::SendWheel (juce::Component* c, const juce::MouseEvent& e, float dx, float dy)
{
    juce::Component* at = nullptr;
    if (auto* t = NearestTarget (c, at))
        t->OnWheel (e.getEventRelativeTo (at), dx, dy);
}

void CGestureTarget::OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal)
{
    // Starts at the parent: starting at this object would find it again and recurse without end.
    SendMagnify (ParentOf (this), e, scale, horizontal);
}

void CGestureTarget::OnWheel (const juce::MouseEvent& e, float dx, float dy)
{
    SendWheel (ParentOf (this), e, dx, dy);
}
