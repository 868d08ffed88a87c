#pragma once
#include "tasks/CDragTask.h"

struct TExpressionDef;

// "Insert Expression": places an expression from a library entry at the press (above the staff
// or below it) and lets the same press drag it. Tempo and all-track expressions go to the
// measure, any other to the track bar under the press.
class CInsertExpression : public CDragTask
{
public:
    // Begins the task and inserts the item; throws the out-of-memory error when it cannot be
    // stored. IsRefused: nothing was placed (no track bar under the press).
    CInsertExpression (CScore* score, const TExpressionDef& def, bool above);
    bool IsRefused() const { return m_bRefused; }
    void EndDrag (TDragInfo* info) override;

private:
    bool m_bAbove = false;
    bool m_bRefused = false;
};
