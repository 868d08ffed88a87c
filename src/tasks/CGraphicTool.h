#pragma once
#include "tasks/CEditTool.h"

// "Insert Graphic Item": the graphics palette's shape (rectangle, rounded rectangle, oval, line,
// curve, wedge) at the click in the palette's pen, which the drag pulls open by its end; with
// Command held at the release the shape keeps its size wherever the measures go.
class CGraphicTool : public CEditTool
{
public:
    void EndDrag (TDragInfo* info) override;

protected:
    bool PlaceItem() override;
};
