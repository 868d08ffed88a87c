/*
 * Scrolls without showing bars of its own and passes each new vertical offset on to the
 * container's shared info.
 */
#include "views/linear/CPianoViewport.h"
#include "views/CGraphicViewContainer.h"

CPianoViewport::CPianoViewport (CGraphicViewContainer* container) : m_container (container)
{
    setScrollBarsShown (false, false, true, true);
}

void CPianoViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    m_container->m_info.SetKeysScroll (area.getY());
}
