#pragma once
#include <cstdint>
#include "app/TFontInfo.h"
#include "tasks/CDragTask.h"

// "Insert Symbol": the graphics palette's symbol tool and the bar-line palette's tools 4-6
// (a barline inside the measure, one- and two-measure repeats); the graphics tool places the
// tool state's symbol (the symbol chooser's last choice). With an item given it drags
// that item; otherwise it places a new symbol at the click (the score cursor) and drags it.
class CSymbolTool : public CDragTask
{
public:
    // Begins the task; IsRefused tells when nothing could be placed.
    CSymbolTool (CScore* score, CScoreItem* item, int toolId, const THitInfo& pressHit);
    // A two-measure repeat in the score's last measure has no second measure to cover: the
    // tool then places nothing and leaves the measure alone.
    bool IsRefused() const { return m_bRefused; }
    void EndDrag (TDragInfo* info) override;

private:
    bool m_bRefused = false;
};
