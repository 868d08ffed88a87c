#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class CGraphicViewContainer;

// The vertical viewport of the piano-roll lane: no scroll bars of its own; the graphic view's
// vertical scroll bar mirrors it.
class CPianoViewport : public juce::Viewport
{
public:
    explicit CPianoViewport (CGraphicViewContainer* container);
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;
    CGraphicViewContainer* m_container;
};
