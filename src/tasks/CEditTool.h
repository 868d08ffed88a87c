#pragma once
#include <cstdint>
#include "score/TInsertRecord.h"
#include "tasks/CDragTask.h"

// An insertion tool of the pencil: the press places a notation item at the click (the score
// cursor's track, measure, slot, staff row and offsets) and the drag that follows shapes it,
// mostly by pulling its end; the release finishes it as one undo step. Message thread.
class CEditTool : public CDragTask
{
public:
    // Begins the task under `name` on the hit track bar and places the item (PlaceItem). False
    // when nothing could be placed; a record that cannot grow throws the out-of-memory error
    // (the page view then undoes the task).
    bool Start (CScore* score, const juce::String& name, int value);
    // The release: undoable, the item's own end of drag, then placed clear of its neighbours.
    void EndDrag (TDragInfo* info) override;

protected:
    // Builds the item and inserts it; false: nothing was placed.
    virtual bool PlaceItem() = 0;
    // Inserts a built record into the task's track bar and makes it the dragged item.
    CBarItem* Insert (const CScoreItem& record);
    // The item part the drag moves (the kind and part of the drag's hit).
    void DragPart (int part);
    TInsertRecord Record() const { return InsertRecordAt (m_cursor); }
    // Zeroed room for a record being built.
    alignas (8) uint8_t m_proto[1024] {};
    // The task's records placed; the drag then moves this one.
    CBarItem* m_pPlaced = nullptr;
};
