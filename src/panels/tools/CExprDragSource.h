#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "libraries/TExpressionDef.h"

// What a drag of an expression ("ExprDrop") carries: the definition to place. The Text page's
// lists are such sources; a drop target reads the definition from the drag's source component.
class CExprDragSource
{
public:
    static constexpr const char* kDescription = "ExprDrop";

    virtual ~CExprDragSource() = default;
    const TExpressionDef& GetDraggedExpression() const { return m_dragDef; }
    bool IsDragging() const { return m_bDragging; }
    // The definition a drag of `details` carries; null for other drags.
    static const TExpressionDef* FindDragged (const juce::DragAndDropTarget::SourceDetails& details);

protected:
    // Starts the drag from `source` (itself a drag container, or inside one) with a picture of `cell`.
    void StartExprDrag (juce::Component& source, juce::Rectangle<int> cell);
    void EndExprDrag() { m_bDragging = false; }

    TExpressionDef m_dragDef;
    bool m_bDragging = false;
};
