#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "libraries/TExpressionDef.h"

class CDragExprFrame;

// What a drag of an expression ("ExprDrop") carries: the definition to place. The Text page's
// lists are such sources; the drag's source component is their CDragExprFrame, the one kind of
// expression drag the page takes.
class CExprDragSource
{
public:
    static constexpr const char* kDescription = "ExprDrop";

    CExprDragSource();
    virtual ~CExprDragSource();
    const TExpressionDef& GetDraggedExpression() const { return m_dragDef; }
    bool IsDragging() const;

protected:
    // Starts the drag from `source` (itself a drag container, or inside one): the frame, over
    // `cell`, carries a copy of m_dragDef and the pointer is hidden while it travels.
    void StartExprDrag (juce::Component& source, juce::Rectangle<int> cell);
    // The normal pointer again; the frame leaves the panel.
    void EndExprDrag();

    TExpressionDef m_dragDef;
    std::unique_ptr<CDragExprFrame> m_dragFrame;
};
