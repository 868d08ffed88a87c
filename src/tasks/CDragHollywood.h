#pragma once
#include "score/CBar.h"
#include "tasks/CDragTask.h"

// "Drag" of a measure's Hollywood line (the line joining its large time signatures through the
// staves that show none): part 0 or 1 the line itself, 2 the gap above a signature, 3 the gap
// below. A Command release gives every measure (and the score's default) the new values.
// Message thread.
class CDragHollywood : public CDragTask
{
public:
    // The measure and part of the press's hit.
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;
    void UndoRedo() override;

    // Page units one pointer pixel moves at the view's scale (zoom 75 %: 4, 100 %: 3, from 375 %: 1).
    static int UnitsPerPixel (float viewScale);

    int m_bar = 0;
    int m_part = 0;

private:
    // The score's default line settings: the ones before the task, exchanged at undo and redo.
    int16_t m_scoreLines[5] {};
    bool m_bScoreLines = false;
};
