#pragma once
#include "tasks/CDragSelect.h"

// "Insert Bracket": a band from the top staff to the bottom staff brackets those staves in
// every system (gTool 9-12 a bracket kind, otherwise barlines joined through them).
class CBracketTool : public CDragSelect
{
public:
    CBracketTool (CScore* score, const THitInfo& pressHit);
    void EndDrag (TDragInfo* info) override;
};
