#include "panels/tools/CExprDragSource.h"

const TExpressionDef* CExprDragSource::FindDragged (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (details.description.toString() != kDescription)
        return nullptr;
    auto* source = dynamic_cast<CExprDragSource*> (details.sourceComponent.get());
    return source != nullptr ? &source->m_dragDef : nullptr;
}

void CExprDragSource::StartExprDrag (juce::Component& source, juce::Rectangle<int> cell)
{
    auto* container = dynamic_cast<juce::DragAndDropContainer*> (&source);
    if (container == nullptr)
        container = juce::DragAndDropContainer::findParentDragContainerFor (&source);
    if (container == nullptr)
        return;
    const juce::Image picture = source.createComponentSnapshot (cell.getIntersection (source.getLocalBounds()));
    container->startDragging (kDescription, &source, juce::ScaledImage (picture), true);
    // a drag needs a mouse button held: without one nothing started
    m_bDragging = container->isDragAndDropActive();
}
