/*
 * Runs an expression drag with one reusable frame, whose visibility is the "dragging" state. The
 * derived list fills m_dragDef before starting and ends the drag on mouse up.
 */
#include "panels/tools/CExprDragSource.h"
#include "app/Helpers.h"
#include "panels/CDragExprFrame.h"

CExprDragSource::CExprDragSource() : m_dragFrame (std::make_unique<CDragExprFrame>()) {}

// Defined here because unique_ptr needs the complete CDragExprFrame to delete it.
CExprDragSource::~CExprDragSource() = default;

bool CExprDragSource::IsDragging() const { return m_dragFrame->isVisible(); }

void CExprDragSource::StartExprDrag (juce::Component& source, juce::Rectangle<int> cell)
{
    auto* container = dynamic_cast<juce::DragAndDropContainer*> (&source);
    if (container == nullptr)
        container = juce::DragAndDropContainer::findParentDragContainerFor (&source);
    if (container == nullptr || IsDragging())
        return;
    // The frame gets its contents, bounds and parent before the drag starts, since its snapshot
    // becomes the drag picture.
    m_dragFrame->m_expression = m_dragDef;
    m_dragFrame->setBounds (cell.getIntersection (source.getLocalBounds()));
    source.addChildComponent (m_dragFrame.get());
    m_dragFrame->setVisible (true);
    SetCursor (&source, 0);
    // no picture of its own: the drag shows the frame's snapshot
    container->startDragging (kDescription, m_dragFrame.get(), juce::ScaledImage(), true);
    // a drag needs a mouse button held: without one nothing started
    if (! container->isDragAndDropActive())
        EndExprDrag();
}

// Can be called with no drag running: without a parent there is no pointer to restore, and hiding
// the frame again changes nothing.
void CExprDragSource::EndExprDrag()
{
    if (auto* parent = m_dragFrame->getParentComponent())
    {
        SetCursor (parent, 1);
        parent->removeChildComponent (m_dragFrame.get());
    }
    m_dragFrame->setVisible (false);
}
