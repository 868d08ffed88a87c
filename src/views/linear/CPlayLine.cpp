/*
 * Moves one marker line between lanes and hides it when the bar is out of range.
 */
#include "views/linear/CPlayLine.h"
#include "commands/CurrentRecords.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "views/linear/LinearBars.h"

void CPlayLine::Place (juce::Component& owner, int bar, int clock)
{
    CBar* b = gActiveScore != nullptr && bar >= 0 && bar < gActiveScore->GetNumBars() ? gActiveScore->GetBar (bar) : nullptr;
    if (b == nullptr || ! owner.isVisible())
    {
        owner.removeChildComponent (this);
        return;
    }
    setBounds ((int) LinearClockToX (*b, clock), 0, 1, owner.getHeight());
    m_colour = juce::Colour (0xffff0000);
    // Re-adding happens only when the owner changes, so a moving play position just updates the
    // bounds.
    if (getParentComponent() != &owner)
        owner.addAndMakeVisible (this);
    setVisible (true);
}
