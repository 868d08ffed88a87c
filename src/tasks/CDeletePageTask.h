#pragma once
#include "score/CScore.h"
#include "tasks/CCruise.h"

// "Delete Page" (8705): the cursor's page goes with its systems, measures and page items.
// A score of one page keeps it (no undo step). Message thread only.
class CDeletePageTask : public CCruise
{
public:
    bool DoDialog() override { return CanEditStructure() && ! m_pScore->IsScrollMode(); }
    void Execute() override;
};
