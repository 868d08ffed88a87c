#pragma once
#include <vector>
#include "tasks/CDragTask.h"

class CBar;
class CEnding;

// "Drag Ending" (from the Bar Lines palette's ending tools, which first make the ending) or
// "Drag" (a press on an ending): moves an ending's start or end to other measures, its height
// or its number text. What moves between measures is decided at the release, by the part
// pressed; during the drag the ending's own DragBy shows the change. Message thread only.
class CDragEndingTask : public CDragTask
{
public:
    // The first-ending tool (gTool 7) makes a first ending, any other a final one.
    static constexpr int kFirstEndingTool = 7;

    void StartDrag (TDragInfo* info) override;
    // With Alt, every ending of the score takes the dragged one's text place (text drags)
    // or its height.
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

    CEnding* GetEnding() const { return m_pEnding; }

    int m_lastBar = 0;           // the ending's last measure at the start
    int m_savedVOffset = 0;
    CBar* m_pStartBar = nullptr; // the measure that holds the ending
    CEnding* m_pEnding = nullptr;

private:
    // Measure under the pointer for the start: by the hit cursor's system.
    int FindStartBar (TPoint p) const;
    // Measure under the pointer (taken two spaces lower) for the end.
    int FindEndBar (TPoint p, int* pointerX) const;
    void MoveStart (int newStart);
    void MoveEnd (TDragInfo* info);
    // Re-inserts the ending's bytes into a measure; the stored copy, or null.
    CEnding* Reinsert (CBar* bar, const std::vector<uint8_t>& bytes);
    bool m_bTool = false;
};
