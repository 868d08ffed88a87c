#pragma once
#include "tasks/CDragSelect.h"

// "Insert Slur" by a band: the notes the band encloses are selected and the release runs
// "Add Slur" (9587, or 9588 for the dashed one) on them. The band itself is no edit.
class CSlurTool : public CDragSelect
{
public:
    CSlurTool (CScore* score, int command, const THitInfo& pressHit);
};
